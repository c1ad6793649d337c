// Quantization, the chooser: the repair of missing fingerprints, the set class
// each first value reaches, and the buffer it returns.

#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/Quantization_StandardTables.h"
#include "tables/quantization/Quantization_standard_02.h"
#include "tables/quantization/Quantization_standard_15_21_50_others.h"
#include "tables/quantization/Quantization_standard_3_4_5.h"
#include "tables/quantization/Quantization_standard_6_8_9_10_12.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"
#include "tables/quantization/generated/Quantization_standard_3_4_5Sets.h"
#include "tables/quantization/generated/Quantization_standard_6_8_9_10_12Sets.h"
#include "tables/quantization/generated/Quantization_standard_15_21_50_othersSets.h"
#include "tables/quantization/generated/Quantization_StandardTablesSets.h"

using namespace quanttest;

namespace {

// The repair fills both rows of a pair with kFlat when neither was recorded.
const Row kFlat = rowFrom({}, 1);
// The row used when no row of a three-table image was recorded: 25 listed values, then 0 for the
// rest.
const Row kFallback = rowFrom({4, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2, 2, 3, 5, 3, 3, 3, 3, 3, 6, 4, 5, 3}, 0);
// Rows whose first value no set serves, so only the repair shows.
const Row kA = rowFrom({14, 21, 22}, 30);
const Row kB = rowFrom({15, 23, 24}, 31);
const Row kC = rowFrom({17, 25, 26}, 32);
const Row kNone = missingRow();

// in holds the rows before choose and out the rows after. patched and patched3 are the expected
// fingerprintPatched and fingerprintPatched3.
struct RepairCase {
    const char* name;
    int dqtLength;
    int oneTableCount;
    Row in[3];
    Row out[3];
    int patched;
    int patched3;
};

// Two-table mode copies the other row, or fills both with ones, and sets patched. One-table mode
// repairs only when oneTableDqtCount is 2 (as for a pair, without the flag) or 3 (rows 0 and 1
// from row 2, fallback if all missing). In three-table mode row 0 comes from row 1, else row 2.
// Row 1 comes from row 0, and row 2 from row 1. Any gap sets patched3.
const RepairCase kRepairCases[] = {
    {"two tables, row 0 missing", 132, 0, {kNone, kB, kNone}, {kB, kB, kNone}, 1, 0},
    {"two tables, row 1 missing", 132, 0, {kA, kNone, kNone}, {kA, kA, kNone}, 1, 0},
    {"two tables, both missing", 132, 0, {kNone, kNone, kC}, {kFlat, kFlat, kC}, 1, 0},
    {"two tables, none missing", 132, 0, {kA, kB, kNone}, {kA, kB, kNone}, 0, 0},
    {"one table of two, row 0 missing", 67, 2, {kNone, kB, kNone}, {kB, kB, kNone}, 0, 0},
    {"one table of two, both missing", 67, 2, {kNone, kNone, kNone}, {kFlat, kFlat, kNone}, 0, 0},
    {"one table of three, rows 0 and 1 missing", 67, 3, {kNone, kNone, kC}, {kC, kC, kC}, 0, 0},
    {"one table of three, all missing", 67, 3, {kNone, kNone, kNone},
     {kFallback, kFallback, kFallback}, 0, 0},
    {"one table of one, row 0 missing", 67, 1, {kNone, kB, kNone}, {kNone, kB, kNone}, 0, 0},
    {"one table of four, row 0 missing", 67, 4, {kNone, kB, kNone}, {kNone, kB, kNone}, 0, 0},
    {"three tables, all missing", 197, 0, {kNone, kNone, kNone},
     {kFallback, kFallback, kFallback}, 0, 1},
    {"three tables, only row 0", 197, 0, {kA, kNone, kNone}, {kA, kA, kA}, 0, 1},
    {"three tables, only row 2", 197, 0, {kNone, kNone, kC}, {kC, kC, kC}, 0, 1},
    {"three tables, row 0 from row 1", 197, 0, {kNone, kB, kC}, {kB, kB, kC}, 0, 1},
    {"three tables, row 1 missing", 197, 0, {kA, kNone, kC}, {kA, kA, kC}, 0, 1},
    {"three tables, row 2 missing", 197, 0, {kA, kB, kNone}, {kA, kB, kB}, 0, 1},
    {"three tables, none missing", 197, 0, {kA, kB, kC}, {kA, kB, kC}, 0, 0},
};

} // namespace

TEST(QuantizationChooser, RepairsMissingFingerprintsByMode)
{
    for (const RepairCase& c : kRepairCases) {
        SCOPED_TRACE(c.name);
        freshState();
        globalState.oneTableDqtCount = c.oneTableCount;
        setRows(c.in[0], c.in[1], c.in[2]);
        // choose runs the repair before any set is searched, so currentRow shows the repaired
        // rows.
        choose(c.dqtLength);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(currentRow(r), c.out[r]) << "row " << r;
        EXPECT_EQ(globalState.fingerprintPatched, c.patched);
        EXPECT_EQ(globalState.fingerprintPatched3, c.patched3);
    }
}

// Neither flag is reset by a later call whose rows are all recorded.
TEST(QuantizationChooser, KeepsPatchedFlagsOnceSet)
{
    freshState();
    globalState.fingerprintPatched = 1;
    globalState.fingerprintPatched3 = 1;
    setRows(kA, kB, kC);
    choose(132);
    choose(197);
    EXPECT_EQ(globalState.fingerprintPatched, 1);
    EXPECT_EQ(globalState.fingerprintPatched3, 1);
}

TEST(QuantizationChooser, FirstValuesWithoutSetFindNothingAndTouchNoBuffer)
{
    // This family is used only for the case with first value 4.
    const Family f{kQuantization_standard_3_4_5SetsGroups, kQuantization_standard_3_4_5SetsGroupCount};
    struct Case {
        int first;
        int dqtLength;
    };
    // 0 and the values no set serves; then values whose set is searched in
    // vain (the second table begins with a value no set of group 4 has, and
    // group 5 has no three-table sets).
    const Case cases[] = {{0, 132}, {14, 132}, {15, 67}, {17, 197}, {19, 132}, {22, 132},
                          {31, 67}, {44, 132}, {79, 197}, {81, 132}, {255, 132}, {4, 132},
                          {5, 197}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        freshState();
        // For 4, row 0 is a stored table of group 4, so only row 1's 250 makes the search fail.
        // Every other case uses a row with only its first value given.
        Row r0 = c.first == 4 ? rowOf(f.two(4, 2), 0) : rowFrom({c.first}, 7);
        setRows(r0, rowFrom({250}, 7), rowFrom({c.first}, 7));
        const unsigned char* result = choose(c.dqtLength);
        EXPECT_EQ(result, globalState.noMatchAddress());
        EXPECT_EQ(globalState.tableSearchFlag, 1);
        // Sizes 69, 134 and 199 are the one-, two- and three-table output buffers.
        EXPECT_EQ(output1(), untouched(69));
        EXPECT_EQ(output2(), untouched(134));
        EXPECT_EQ(output3(), untouched(199));
    }
}

TEST(QuantizationChooser, ReturnsTheBufferOfTheSegmentLength)
{
    const Family f{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
    // These are the first two-table and three-table sets of group 2.
    const unsigned char* two = f.two(2, 1);
    const unsigned char* three = f.three(2, 1);

    freshState();
    setRows(rowOf(two, 0), rowOf(two, 1));
    EXPECT_EQ(choose(132), globalState.dqtOutput2);
    EXPECT_EQ(globalState.tableSearchFlag, 0);
    EXPECT_EQ(output1(), untouched(69));
    EXPECT_EQ(output3(), untouched(199));

    freshState();
    setRows(rowOf(three, 0), rowOf(three, 1), rowOf(three, 2));
    EXPECT_EQ(choose(197), globalState.dqtOutput3);
    EXPECT_EQ(output3(), bytes(three, 199));

    freshState();
    setRows(rowOf(two, 0));
    // The second argument is the one-table index, here 0. Only output 1 is written.
    EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
    EXPECT_EQ(output2(), untouched(134));
}

TEST(QuantizationChooser, FirstValueOfRowZeroSelectsTheSetForEveryRow)
{
    // The second one-table segment begins with 3, but the image's first one
    // begins with 2: the set for 2 is searched with row 1.
    const Family f{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
    // Third two-table set of group 2.
    const unsigned char* entry3 = f.two(2, 3);
    freshState();
    setRows(rowFrom({2}, 9), rowOf(entry3, 1));
    // The search picks its set by row 0's first value (2), then compares row 1, so the hit is
    // entry3's second table.
    EXPECT_EQ(choose(67, 1), globalState.dqtOutput1);
    EXPECT_EQ(output1(), frameOf(entry3, 1));

    // A later segment that begins with 17 finds nothing there.
    freshState();
    // Row 1 starts with 17, which no set of group 2 holds.
    setRows(rowFrom({2}, 9), rowFrom({17}, 9));
    EXPECT_EQ(choose(67, 1), globalState.noMatchAddress());
}

TEST(QuantizationChooser, MissingRowOfTwoTablePairSearchesWithPatchedRule)
{
    // Row 1 not recorded, row 0 equal to entry 1's first table: the copy and
    // the patched flag make entry 1 the match through either table.
    const Family f{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
    const unsigned char* entry1 = f.two(2, 1);
    freshState();
    // Row 1 missing in two-table mode, so the repair copies row 0 into it and sets
    // fingerprintPatched.
    setRows(rowOf(entry1, 0), kNone);
    choose(132);
    EXPECT_EQ(globalState.fingerprintPatched, 1);
    EXPECT_EQ(globalState.tableSearchFlag, 0);
    EXPECT_EQ(output2(), bytes(entry1, 134));
}

namespace {

// The five set classes; kRoutes maps each served first value to one of them.
enum class SetClass { StandardTables, Standard02, Standard345, Standard689, StandardOthers };

struct Route {
    int firstValue;
    SetClass set;
};

// Every first value the chooser serves, with the set class that holds it.
const Route kRoutes[] = {
    {1, SetClass::StandardTables},  {2, SetClass::Standard02},      {3, SetClass::Standard345},
    {4, SetClass::Standard345},     {5, SetClass::Standard345},     {6, SetClass::Standard689},
    {7, SetClass::Standard689},     {8, SetClass::Standard689},     {9, SetClass::Standard689},
    {10, SetClass::StandardOthers}, {11, SetClass::StandardOthers}, {12, SetClass::StandardOthers},
    {13, SetClass::StandardOthers}, {16, SetClass::Standard689},    {18, SetClass::Standard689},
    {20, SetClass::StandardOthers}, {21, SetClass::StandardOthers}, {27, SetClass::StandardOthers},
    {32, SetClass::StandardOthers}, {33, SetClass::StandardOthers}, {43, SetClass::StandardOthers},
    {50, SetClass::StandardOthers}, {80, SetClass::StandardOthers},
};

// Maps a class to its generated groups. The trailing empty family is reached only for a value
// outside the enum.
Family familyOf(SetClass set)
{
    switch (set) {
    case SetClass::StandardTables:
        return {kQuantization_StandardTablesSetsGroups, kQuantization_StandardTablesSetsGroupCount};
    case SetClass::Standard02:
        return {kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
    case SetClass::Standard345:
        return {kQuantization_standard_3_4_5SetsGroups, kQuantization_standard_3_4_5SetsGroupCount};
    case SetClass::Standard689:
        return {kQuantization_standard_6_8_9_10_12SetsGroups, kQuantization_standard_6_8_9_10_12SetsGroupCount};
    case SetClass::StandardOthers:
        return {kQuantization_standard_15_21_50_othersSetsGroups, kQuantization_standard_15_21_50_othersSetsGroupCount};
    }
    return {nullptr, 0};
}

// One call of the class itself, as the chooser would make it.
void askDirectly(SetClass set, int prefixLength)
{
    // Each call uses a temporary instance; its return is dropped, since the test compares the
    // bytes written.
    switch (set) {
    case SetClass::StandardTables: Quantization_StandardTables().MatchTables(prefixLength); break;
    case SetClass::Standard02: Quantization_standard_02().MatchTables(prefixLength); break;
    case SetClass::Standard345: Quantization_standard_3_4_5().MatchTables(prefixLength); break;
    case SetClass::Standard689: Quantization_standard_6_8_9_10_12().MatchTables(prefixLength); break;
    case SetClass::StandardOthers: Quantization_standard_15_21_50_others().MatchTables(prefixLength); break;
    }
}

// The first stored set of the value's group: two-table if it has any.
const unsigned char* firstSet(const Route& r, int* tables)
{
    // Groups are looked up by first value. A group with no two-table set falls back to its first
    // three-table set.
    const quantsearch::SetGroup& g = familyOf(r.set).group(r.firstValue);
    *tables = g.twoTable.count > 0 ? 2 : 3;
    return *tables == 2 ? g.twoTable.set(0) : g.threeTable.set(0);
}

} // namespace

TEST(ChooserDispatch, EachFirstValueReachesItsSet)
{
    // A one-table fingerprint that agrees in its first value only is matched
    // at prefix length 1 by the class that serves that value, and the chooser
    // delivers exactly what that class delivers.
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(testing::Message() << "first value " << r.firstValue);
        prepare({67, 0, 0, 0});
        // onlyFirst(v) agrees with the stored tables only in value 0, so a match at prefix 1
        // depends on that value alone.
        setRows(onlyFirst(r.firstValue), onlyFirst(r.firstValue), onlyFirst(r.firstValue));
        EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        const Table fromChooser = output1();
        // Offset 5 is the first value, after 4 frame bytes and the id.
        EXPECT_EQ(fromChooser[5], r.firstValue);

        prepare({67, 0, 0, 0});
        setRows(onlyFirst(r.firstValue), onlyFirst(r.firstValue), onlyFirst(r.firstValue));
        askDirectly(r.set, 1);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        // The direct call must write the same frame, which shows the chooser adds nothing to the
        // class's own search.
        EXPECT_EQ(output1(), fromChooser);
    }
}

TEST(ChooserDispatch, AFingerprintEqualToAStoredSetGetsThatSet)
{
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(testing::Message() << "first value " << r.firstValue);
        int tables = 0;
        const unsigned char* set = firstSet(r, &tables);

        // The whole segment.
        prepare({0, 0, 0, 0});
        // Row 2 stays empty for a two-table set.
        Row rows[3] = {rowOf(set, 0), rowOf(set, 1), tables == 3 ? rowOf(set, 2) : Row{}};
        // Group 32 is meant for images whose second table begins with 33,
        // though its stored second table begins with 34.
        if (r.firstValue == 32)
            rows[1][0] = 33;
        setRows(rows[0], rows[1], rows[2]);
        if (tables == 2) {
            EXPECT_EQ(choose(132), globalState.dqtOutput2);
            EXPECT_EQ(output2(), bytes(set, 134));
        } else {
            EXPECT_EQ(choose(197), globalState.dqtOutput3);
            EXPECT_EQ(output3(), bytes(set, 199));
        }
        // Every row was given, so no repair ran and the flag stays 0.
        EXPECT_EQ(globalState.fingerprintPatched, 0);

        // Its first table alone.
        prepare({0, 0, 0, 0});
        // Row 2 repeats row 1 so that no row counts as missing in one-table mode.
        setRows(rowOf(set, 0), rowOf(set, 1), rowOf(set, 1));
        EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
        EXPECT_EQ(output1(), frameOf(set, 0));
    }
}
