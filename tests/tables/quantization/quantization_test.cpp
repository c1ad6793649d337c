#include "tests/tables/quantization/QuantTestSupport.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"
#include "tables/quantization/generated/Quantization_standard_3_4_5Sets.h"

using namespace quanttest;

namespace {

const Row kFlat = rowFrom({}, 1);
const Row kFallback = rowFrom({4, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2, 2, 3, 5, 3, 3, 3, 3, 3, 6, 4, 5, 3}, 0);
// Rows whose first value no set serves, so only the repair shows.
const Row kA = rowFrom({14, 21, 22}, 30);
const Row kB = rowFrom({15, 23, 24}, 31);
const Row kC = rowFrom({17, 25, 26}, 32);
const Row kNone = missingRow();

struct RepairCase {
    const char* name;
    int dqtLength;
    int oneTableCount;
    Row in[3];
    Row out[3];
    int patched;
    int patched3;
};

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
        choose(c.dqtLength);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(currentRow(r), c.out[r]) << "row " << r;
        EXPECT_EQ(globalState.fingerprintPatched, c.patched);
        EXPECT_EQ(globalState.fingerprintPatched3, c.patched3);
    }
}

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
        Row r0 = c.first == 4 ? rowOf(f.two(4, 2), 0) : rowFrom({c.first}, 7);
        setRows(r0, rowFrom({250}, 7), rowFrom({c.first}, 7));
        const unsigned char* result = choose(c.dqtLength);
        EXPECT_EQ(result, globalState.noMatchAddress());
        EXPECT_EQ(globalState.tableSearchFlag, 1);
        EXPECT_EQ(output1(), untouched(69));
        EXPECT_EQ(output2(), untouched(134));
        EXPECT_EQ(output3(), untouched(199));
    }
}

TEST(QuantizationChooser, ReturnsTheBufferOfTheSegmentLength)
{
    const Family f{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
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
    EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
    EXPECT_EQ(output2(), untouched(134));
}

TEST(QuantizationChooser, FirstValueOfRowZeroSelectsTheSetForEveryRow)
{
    // The second one-table segment begins with 3, but the image's first one
    // begins with 2: the set for 2 is searched with row 1.
    const Family f{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
    const unsigned char* entry3 = f.two(2, 3);
    freshState();
    setRows(rowFrom({2}, 9), rowOf(entry3, 1));
    EXPECT_EQ(choose(67, 1), globalState.dqtOutput1);
    EXPECT_EQ(output1(), frameOf(entry3, 1));

    // A later segment that begins with 17 finds nothing there.
    freshState();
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
    setRows(rowOf(entry1, 0), kNone);
    choose(132);
    EXPECT_EQ(globalState.fingerprintPatched, 1);
    EXPECT_EQ(globalState.tableSearchFlag, 0);
    EXPECT_EQ(output2(), bytes(entry1, 134));
}
