// Quantization_standard_15_21_50_others: the stored sets whose first table
// begins with 10 to 13, 20, 21, 27, 32, 33, 43, 50 or 80, and the search over them.

#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/Quantization_standard_15_21_50_others.h"
#include "tables/quantization/generated/Quantization_standard_15_21_50_othersSets.h"

using namespace quanttest;

namespace {

// The others family, whose group count the SetCounts test pins at 12.
const Family kSets{kQuantization_standard_15_21_50_othersSetsGroups, kQuantization_standard_15_21_50_othersSetsGroupCount};

} // namespace

TEST(QuantizationOthers, PairsYieldTheirEntry)
{
    struct Case {
        int group, entry, yields;
    };
    // Every case but {21, 2, 1} yields its own entry. Group 21's second set yields the first, the
    // earlier stored set that agrees with the same rows.
    const Case cases[] = {{80, 1, 1}, {50, 1, 1}, {10, 5, 5}, {10, 2, 2}, {13, 2, 2},
                          {21, 2, 1}, {33, 1, 1}, {43, 1, 1}, {27, 1, 1}, {11, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << "-" << c.entry);
        freshState();
        const unsigned char* set = kSets.two(c.group, c.entry);
        // Rows are the first 25 values of each of the set's two tables, and length 132 asks for a
        // two-table segment.
        setRows(rowOf(set, 0), rowOf(set, 1));
        EXPECT_EQ(choose(132), globalState.dqtOutput2);
        EXPECT_EQ(output2(), bytes(kSets.two(c.group, c.yields), 134));
    }
}

// Group 32 goes by its first table and the second table's first value 33;
// groups 33 and 80 take their pair at once when a row was repaired.
TEST(QuantizationOthers, GroupRulesFor32_33And80)
{
    const unsigned char* g32 = kSets.two(32, 1);
    struct Case {
        const char* name;
        Row r0, r1;
        int patched;
        const unsigned char* yields; // null: no match
    };
    // Group 32's stored second row with its first value changed from 34 to 33, the value this
    // group is matched by.
    Row r1From33 = rowOf(g32, 1);
    r1From33[0] = 33;
    // Group 32 matches only when the second row begins with 33, whether patched or not. Groups 33
    // and 80 match on row 0 alone when row 1 is missing, but not when row 1 is given and
    // disagrees.
    const Case cases[] = {
        {"32 as stored: second table begins with 34", rowOf(g32, 0), rowOf(g32, 1), 0, nullptr},
        {"32 with second table beginning with 33", rowOf(g32, 0), rowFrom({33}, 200), 0, g32},
        {"32 patched, second table beginning with 33", rowOf(g32, 0), r1From33, 1, g32},
        {"32 patched as stored", rowOf(g32, 0), rowOf(g32, 1), 1, nullptr},
        {"33 second table missing", rowFrom({33}, 200), missingRow(), 0, kSets.two(33, 1)},
        {"80 second table missing", rowFrom({80}, 200), missingRow(), 0, kSets.two(80, 1)},
        {"33 unpatched, second table disagrees", rowOf(kSets.two(33, 1), 0), rowFrom({200}, 1), 0,
         nullptr},
        {"80 unpatched, second table disagrees", rowOf(kSets.two(80, 1), 0), rowFrom({200}, 1), 0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        globalState.fingerprintPatched = c.patched;
        setRows(c.r0, c.r1);
        const unsigned char* result = choose(132);
        // A null yields stands for no match: noMatchAddress, tableSearchFlag still 1, and
        // dqtOutput2 still full of sentinels.
        if (c.yields) {
            EXPECT_EQ(result, globalState.dqtOutput2);
            EXPECT_EQ(output2(), bytes(c.yields, 134));
        } else {
            EXPECT_EQ(result, globalState.noMatchAddress());
            EXPECT_EQ(globalState.tableSearchFlag, 1);
            EXPECT_EQ(output2(), untouched(134));
        }
    }
}

// Length 197 asks for three tables. Group 11's three-table set comes back whole, while group 13's
// first table in all three rows finds nothing.
TEST(QuantizationOthers, ThreeTableSetsOnlyInGroups10To12)
{
    const unsigned char* e11_6 = kSets.three(11, 1);
    freshState();
    setRows(rowOf(e11_6, 0), rowOf(e11_6, 1), rowOf(e11_6, 2));
    EXPECT_EQ(choose(197), globalState.dqtOutput3);
    EXPECT_EQ(output3(), bytes(e11_6, 199));

    freshState();
    const Row r13 = rowOf(kSets.two(13, 1), 0);
    setRows(r13, r13, r13);
    EXPECT_EQ(choose(197), globalState.noMatchAddress());
    EXPECT_EQ(output3(), untouched(199));
}

TEST(QuantizationOthers, OneTableFrames)
{
    const unsigned char* e20_1 = kSets.two(20, 1);
    const unsigned char* e12_3 = kSets.three(12, 1);
    const unsigned char* e11_6 = kSets.three(11, 1);
    struct Case {
        const char* name;
        int group, index;
        Row row;
        const unsigned char* set; // null: no match
        int table;
    };
    const Case cases[] = {
        {"20-1 table 1 at index 0", 20, 0, rowOf(e20_1, 0), e20_1, 0},
        {"12-3 table 3 at index 1 gives table 2", 12, 1, rowOf(e12_3, 2), e12_3, 1},
        {"11 at index 2 meets 11-6 only", 11, 2, rowOf(e11_6, 0), e11_6, 0},
        // A two-table set's table is not met: the row agrees with 11-6 at
        // prefix 1 only.
        {"11 at index 2 with a two-table table", 11, 2, rowOf(kSets.two(11, 3), 0), e11_6, 0},
        // The cut-short stored entry of group 11 is not carried: a second
        // table beginning with 132 or 140 finds nothing.
        {"11 at index 1 beginning with 132", 11, 1, rowFrom({132, 0, 11, 16}, 20), nullptr, 0},
        {"11 at index 1 beginning with 140", 11, 1, rowFrom({140, 1}, 20), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        // The row under test goes at its index. Every other row is the group's first value
        // followed by 250s, so it fills the slot without pinning the match.
        Row r0 = c.index == 0 ? c.row : rowFrom({c.group}, 250);
        setRows(r0, c.index == 1 ? c.row : r0, c.index == 2 ? c.row : r0);
        // A table found at index 1 is returned in the frame of the set's table 1, even when its
        // values match the set's table 2.
        const unsigned char* result = choose(67, c.index);
        if (c.set) {
            EXPECT_EQ(result, globalState.dqtOutput1);
            EXPECT_EQ(output1(), frameOf(c.set, c.table));
        } else {
            EXPECT_EQ(result, globalState.noMatchAddress());
            EXPECT_EQ(output1(), untouched(69));
        }
    }
    // The frame of 20-1's first table carries the set's own header.
    EXPECT_EQ(bytes(frameOf(e20_1, 0).data(), 5),
              (std::vector<unsigned char>{0xFF, 0xDB, 0x00, 0x84, 0x00}));
}

// Calls the class directly at prefix 25 with rows that share only their first value with any
// stored set. With fingerprintPatched set, groups 33 and 80 still return their first set, while
// group 43 finds nothing.
TEST(QuantizationOthers, PatchedPairOf33And80IsTakenWithoutComparing)
{
    for (int group : {33, 80}) {
        SCOPED_TRACE(group);
        freshState();
        // The class reads dqtLength from globalState itself, so the length is set by hand here in
        // place of choose.
        globalState.dqtLength = 132;
        globalState.fingerprintPatched = 1;
        setRows(rowFrom({group, 250}, 250), rowFrom({group, 250}, 250));
        Quantization_standard_15_21_50_others set;
        EXPECT_EQ(set.MatchTables(25), globalState.dqtOutput2);
        EXPECT_EQ(output2(), bytes(kSets.two(group, 1), 134));
    }
    // Other groups compare even when patched: at prefix 25 nothing agrees.
    freshState();
    globalState.dqtLength = 132;
    globalState.fingerprintPatched = 1;
    setRows(rowFrom({43, 250}, 250), rowFrom({43, 250}, 250));
    Quantization_standard_15_21_50_others set;
    EXPECT_EQ(set.MatchTables(25), globalState.noMatchAddress());
}

TEST(QuantizationOthersData, TablesGivenByQualityOrWithTheirGivenValues)
{
    using ijg::kChrominanceZigzag;
    using ijg::kLuminanceZigzag;
    // Quality cases compare all 64 values against the IJG rule; the 43-1 and 10-9 cases compare
    // only their six listed leading values.
    expectTables({
        {"80-1", kSets.two(80, 1), 0, fromIjg(ijg::ijgQualityTable(kLuminanceZigzag, 10))},
        {"80-1", kSets.two(80, 1), 1, fromIjg(ijg::ijgQualityTable(kChrominanceZigzag, 10))},
        {"50-1", kSets.two(50, 1), 1, fromIjg(ijg::ijgQualityTable(kChrominanceZigzag, 16))},
        {"11-6", kSets.three(11, 1), 0, fromIjg(ijg::ijgQualityTable(kLuminanceZigzag, 67))},
        {"43-1", kSets.two(43, 1), 1, {46, 48, 48, 65, 57, 65}},
        {"10-9", kSets.two(10, 9), 0, {10, 14, 15, 18, 15, 13}},
    });
}

TEST(QuantizationOthersData, EverySetIsAWellFormedSegment) { expectWellFormedSets(kSets); }

TEST(QuantizationOthersData, SetCounts)
{
    EXPECT_EQ(kSets.count, 12);
    // Totals are summed across groups, so the check does not depend on which group a set sits in.
    int two = 0, three = 0;
    for (int g = 0; g < kSets.count; ++g) {
        two += kSets.groups[g].twoTable.count;
        three += kSets.groups[g].threeTable.count;
    }
    EXPECT_EQ(two, 28);
    EXPECT_EQ(three, 4);
}
