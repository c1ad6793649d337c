// Quantization_standard_02: the stored sets whose first table begins with 2,
// and the search over them.

#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"

using namespace quanttest;

namespace {

const Family kSets{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};

} // namespace

TEST(Quantization02, PairYieldsFirstStoredEntryThatAgrees)
{
    struct Case {
        int entry, yields;
    };
    // Repeats (6, 9, 20, 23, 24, 25) give way to the entry they repeat.
    const Case cases[] = {{1, 1},  {8, 8},  {5, 5},  {6, 2},   {9, 1},   {20, 4}, {23, 4},
                          {24, 10}, {25, 18}, {18, 18}, {21, 21}, {16, 16}, {19, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        freshState();
        const unsigned char* set = kSets.two(2, c.entry);
        setRows(rowOf(set, 0), rowOf(set, 1));
        EXPECT_EQ(choose(132), globalState.dqtOutput2);
        EXPECT_EQ(output2(), bytes(kSets.two(2, c.yields), 134));
    }
    EXPECT_EQ(globalState.dqtOutput2[4], 0x00);
    EXPECT_EQ(globalState.dqtOutput2[69], 0x01);
}

TEST(Quantization02, PatchedPairMatchesThroughEitherTable)
{
    // Row 1 is a copy of row 0 after the repair; entry 8's first table is
    // found through itself, no earlier entry sharing 25 values with it.
    for (int entry : {1, 8, 15}) {
        SCOPED_TRACE(entry);
        freshState();
        setRows(rowOf(kSets.two(2, entry), 0), missingRow());
        choose(132);
        EXPECT_EQ(globalState.fingerprintPatched, 1);
        EXPECT_EQ(output2(), bytes(kSets.two(2, entry), 134));
    }
    // With the flag already set by an earlier segment, the second table alone
    // is enough.
    freshState();
    globalState.fingerprintPatched = 1;
    setRows(rowFrom({2, 250}, 9), rowOf(kSets.two(2, 12), 1));
    choose(132);
    EXPECT_EQ(output2(), bytes(kSets.two(2, 12), 134));
}

TEST(Quantization02, BothTablesMustAgreeWithoutPatchedFlag)
{
    // Entry 2's first table with entry 3's second: both agree only over the
    // first three values (2 2 2 and 3 3 3), where entry 2 comes first.
    freshState();
    setRows(rowOf(kSets.two(2, 2), 0), rowOf(kSets.two(2, 3), 1));
    choose(132);
    EXPECT_EQ(output2(), bytes(kSets.two(2, 2), 134));
}

TEST(Quantization02, OneTableFramesByIndex)
{
    const unsigned char* entry3 = kSets.two(2, 3);
    const unsigned char* entry27 = kSets.three(2, 1);
    struct Case {
        const char* name;
        int index;
        Row row;
        const unsigned char* set;
        int table;
    };
    const Case cases[] = {
        {"entry 3 table 2 at index 1", 1, rowOf(entry3, 1), entry3, 1},
        {"entry 3 table 1 at index 0", 0, rowOf(entry3, 0), entry3, 0},
        // Index 2 meets the three-table entry only; its tables 2 and 3 are
        // equal, so table 3's values come in table 2's frame.
        {"entry 27 table 1 at index 2", 2, rowOf(entry27, 0), entry27, 0},
        {"entry 27 table 3 at index 2", 2, rowOf(entry27, 2), entry27, 1},
        // Every row beginning with 2 agrees with entry 1 at prefix 1.
        {"anything beginning with 2", 0, rowFrom({2, 250}, 250), kSets.two(2, 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        Row r0 = c.index == 0 ? c.row : rowFrom({2}, 250);
        setRows(r0, c.index == 1 ? c.row : r0, c.index == 2 ? c.row : r0);
        EXPECT_EQ(choose(67, c.index), globalState.dqtOutput1);
        EXPECT_EQ(output1(), frameOf(c.set, c.table));
    }
    // Frame of a first table: the set's own marker, length and id.
    EXPECT_EQ(bytes(frameOf(entry3, 0).data(), 5),
              (std::vector<unsigned char>{0xFF, 0xDB, 0x00, 0x84, 0x00}));

    freshState();
    const Row r = rowFrom({2}, 1);
    setRows(r, r, r);
    EXPECT_EQ(choose(67, 3), globalState.noMatchAddress());
    EXPECT_EQ(output1(), untouched(69));
}

TEST(Quantization02Data, TablesGivenByQualityOrWithTheirGivenValues)
{
    using ijg::kChrominanceZigzag;
    using ijg::kLuminanceZigzag;
    expectTables({
        {"entry 1", kSets.two(2, 1), 0, fromIjg(ijg::ijgQualityTable(kLuminanceZigzag, 95))},
        {"entry 1", kSets.two(2, 1), 1, fromIjg(ijg::ijgQualityTable(kChrominanceZigzag, 95))},
        {"entry 27", kSets.three(2, 1), 2, fromIjg(ijg::ijgQualityTable(kChrominanceZigzag, 93))},
        {"entry 3", kSets.two(2, 3), 0, {2, 2, 2, 3, 2, 3}},
        {"entry 3", kSets.two(2, 3), 1, {3, 3, 3, 7, 4, 7}},
    });
}

TEST(Quantization02Data, EverySetIsAWellFormedSegment) { expectWellFormedSets(kSets); }

TEST(Quantization02Data, SetCounts)
{
    EXPECT_EQ(setCount(kSets, 2, false), 26);
    EXPECT_EQ(setCount(kSets, 2, true), 1);
}
