/*
 * Checks that the chooser sends each fingerprint to the set class that holds its first value, and
 * returns what that class would return. kRoutes maps first values to a SetClass. familyOf turns a
 * class into its Family of stored groups, askDirectly calls the class's own MatchTables, and
 * firstSet picks a stored set to feed back as fingerprints. Each check runs in a fixed order:
 * prepare resets globalState and fills the output buffers with 0xEE, setRows loads the rows, then
 * choose or askDirectly runs. The buffers and tableSearchFlag only show what one call did when
 * that order holds.
 */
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

// One value per set class. familyOf and askDirectly switch over all five values, so a new value
// needs a case in both.
enum class SetClass { StandardTables, Standard02, Standard345, Standard689, StandardOthers };

// Pairs a first value of table 0 with the class whose stored groups begin with it.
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

// Maps a class to its generated group array and group count, so that Family::group can find the
// group for a first value.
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
    // Reached only for a value that has no case above.
    return {nullptr, 0};
}

// One call of the class itself, as the chooser would make it.
void askDirectly(SetClass set, int prefixLength)
{
    // The returned pointer is dropped, and the caller reads the effect through tableSearchFlag and
    // dqtOutput1. Each call builds a fresh object, as longestMatch does.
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
    const quantsearch::SetGroup& g = familyOf(r.set).group(r.firstValue);
    *tables = g.twoTable.count > 0 ? 2 : 3;
    // A group with no two-table set falls back to its first three-table set. *tables tells the
    // caller which segment to expect: 134 bytes in dqtOutput2 or 199 in dqtOutput3.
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
        // Mode {67, 0, 0, 0} asks for one table at DQT length 67 and table index 0, with neither
        // patched flag set.
        prepare({67, 0, 0, 0});
        // Each row is the first value followed by 255s, so a stored table can agree with it only
        // at prefix length 1.
        setRows(onlyFirst(r.firstValue), onlyFirst(r.firstValue), onlyFirst(r.firstValue));
        EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        const Table fromChooser = output1();
        // Byte 5 of the 69-byte frame is the first table value: FF DB, two length bytes and the
        // table id come before it.
        EXPECT_EQ(fromChooser[5], r.firstValue);

        // State is rebuilt before the direct call so that the direct call starts from the same
        // sentinels and rows, and nothing the chooser wrote can make the two outputs agree by
        // chance.
        prepare({67, 0, 0, 0});
        setRows(onlyFirst(r.firstValue), onlyFirst(r.firstValue), onlyFirst(r.firstValue));
        // Prefix length 1 is where a match for these rows can occur, so one direct call at 1
        // should reproduce the chooser's output.
        askDirectly(r.set, 1);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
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
        // Each row is the first 25 values of a stored table. A two-table set leaves row 2 all
        // zero.
        Row rows[3] = {rowOf(set, 0), rowOf(set, 1), tables == 3 ? rowOf(set, 2) : Row{}};
        // Group 32 is meant for images whose second table begins with 33,
        // though its stored second table begins with 34.
        if (r.firstValue == 32)
            rows[1][0] = 33;
        setRows(rows[0], rows[1], rows[2]);
        // Length 132 asks for two tables and length 197 for three. The whole segment is 2 bytes
        // longer than that, since the marker is not counted: 134 or 199 bytes.
        if (tables == 2) {
            EXPECT_EQ(choose(132), globalState.dqtOutput2);
            EXPECT_EQ(output2(), bytes(set, 134));
        } else {
            EXPECT_EQ(choose(197), globalState.dqtOutput3);
            EXPECT_EQ(output3(), bytes(set, 199));
        }
        // Both rows were supplied, so the chooser is expected not to set fingerprintPatched.
        EXPECT_EQ(globalState.fingerprintPatched, 0);

        // Its first table alone.
        prepare({0, 0, 0, 0});
        // Only row 0 is read at index 0; rows 1 and 2 are filled just so that they are not zero.
        setRows(rowOf(set, 0), rowOf(set, 1), rowOf(set, 1));
        EXPECT_EQ(choose(67, 0), globalState.dqtOutput1);
        // The expected frame starts 4 bytes before table 0's id byte, so it carries the set's own
        // marker and length ahead of the id and the 64 values.
        EXPECT_EQ(output1(), frameOf(set, 0));
    }
}
