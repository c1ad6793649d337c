// Quantization_standard_3_4_5: the stored sets whose first table begins with 3,
// 4 or 5, and the search over them.

#include "tables/quantization/IjgQuality.h"
#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/Quantization_standard_3_4_5.h"
#include "tables/quantization/generated/Quantization_standard_3_4_5Sets.h"

using namespace quanttest;

namespace {

// kSets wraps the generated group array and its count. two(g, p) gives the stored two-table set at
// position p of the group whose first value is g, and three(g, p) gives the three-table one.
// Positions start at 1 in every call below.
const Family kSets{kQuantization_standard_3_4_5SetsGroups, kQuantization_standard_3_4_5SetsGroupCount};

// loadPair feeds tables 0 and 1 of a stored set in as the first two fingerprint rows. loadThree
// does the same with all three tables.
void loadPair(const unsigned char* set) { setRows(rowOf(set, 0), rowOf(set, 1)); }
void loadThree(const unsigned char* set) { setRows(rowOf(set, 0), rowOf(set, 1), rowOf(set, 2)); }

} // namespace

// With fingerprintPatched set, the rows share only their first value g with any set. The values
// after it and the fills 99 and 98 are picked to differ from the sets. Position 1 of the group is
// still written out.
TEST(Quantization345, PatchedPairTakesFirstSetOfItsGroup)
{
    for (int g : {3, 4, 5}) {
        SCOPED_TRACE(g);
        freshState();
        globalState.fingerprintPatched = 1;
        setRows(rowFrom({g, 200, 201}, 99), rowFrom({g, 202}, 98));
        choose(132);
        // A successful search leaves tableSearchFlag at 0, and a failed one sets it to 1, as the
        // other file's no-match tests check.
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        EXPECT_EQ(output2(), bytes(kSets.two(g, 1), 134));
    }
}

// A pair equal to the tables of one position (in their first 25 values)
// yields the position in the second column: later duplicates and sets hidden
// by an earlier one give way to it.
TEST(Quantization345, PairYieldsFirstStoredSetThatAgrees)
{
    struct Case {
        int group, position, yields;
    };
    // Each case is read as group, position fed in, position expected. For example, {3, 7, 6}:
    // position 7's tables agree with the earlier position 6 in their first 25 values, so 6 is
    // written. {3, 13, 13} is its own first agreeing set.
    const Case cases[] = {
        {3, 1, 1}, {3, 2, 1}, {3, 10, 1}, {3, 7, 6}, {3, 15, 13}, {3, 13, 13}, {3, 21, 21},
        {3, 20, 20}, {4, 9, 8}, {4, 11, 5}, {4, 16, 15}, {4, 28, 19}, {4, 20, 19}, {4, 22, 17},
        {4, 31, 25}, {4, 24, 24}, {4, 26, 26}, {4, 10, 10}, {4, 4, 4}, {4, 12, 12},
        {5, 15, 11}, {5, 17, 17}, {5, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.position);
        freshState();
        loadPair(kSets.two(c.group, c.position));
        choose(132);
        EXPECT_EQ(output2(), bytes(kSets.two(c.group, c.yields), 134));
        // A two-table search leaves the three-table buffer as it was. untouched(199) is its
        // unwritten content.
        EXPECT_EQ(output3(), untouched(199));
    }
}

TEST(Quantization345, LongerAgreementWinsOverEarlierPosition)
{
    struct Case {
        const char* name;
        int group;
        int rowPosition; // fingerprints from this position's tables
        // changeAt of -1 keeps both rows exact. With changeRow1, the same value also replaces
        // value changeAt of row 1.
        int changeAt;    // then value changeAt of row 0 (and of row 1 when set) replaced
        int newValue;
        bool changeRow1;
        int row1Position;
        int yields;
    };
    // Trace of "3: value 24 fits neither". Position 13 with 7 at value 24 agrees with 12 and 13
    // only through value 23. At that shorter length the earlier position, 12, wins.
    const Case cases[] = {
        // Positions 12 and 13 differ at value 24 of table 0 only.
        {"3: 13 exact", 3, 13, -1, 0, false, 13, 13},
        {"3: value 24 fits neither", 3, 13, 24, 7, false, 13, 12},
        // Position 29 agrees with 19 in values 0..23 of table 0.
        {"4: 29 with 3 at 24, table 1 of 19", 4, 29, 24, 3, false, 19, 19},
        {"4: 29 with 3 at 24, table 1 of 29", 4, 29, 24, 3, false, 29, 29},
        // Positions 13 and 17 share values 0..17 and 0..10.
        {"5: 17 exact", 5, 17, -1, 0, false, 17, 17},
        {"5: value 11 fits neither", 5, 17, 11, 250, true, 17, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        // Row 1 may come from another position than row 0. This lets the "29 at 24" cases show
        // that table 1 decides between positions 19 and 29.
        Row r0 = rowOf(kSets.two(c.group, c.rowPosition), 0);
        Row r1 = rowOf(kSets.two(c.group, c.row1Position), 1);
        if (c.changeAt >= 0) {
            r0[c.changeAt] = static_cast<unsigned char>(c.newValue);
            if (c.changeRow1)
                r1[c.changeAt] = static_cast<unsigned char>(c.newValue);
        }
        setRows(r0, r1);
        choose(132);
        EXPECT_EQ(output2(), bytes(kSets.two(c.group, c.yields), 134));
    }
}

TEST(Quantization345, ShortestPrefixTakesFirstSetWithThoseFirstValues)
{
    struct Case {
        int first0, first1, group, yields;
    };
    // Rows hold only a first value, then fill 251, so only the first value of each table can
    // agree. {3, 4, 3, 14}: position 14 is the first group 3 set whose table 1 begins with 4.
    const Case cases[] = {{3, 3, 3, 1}, {3, 4, 3, 14}, {5, 5, 5, 1}, {5, 2, 5, 10}, {4, 4, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first0 << " " << c.first1);
        freshState();
        setRows(rowFrom({c.first0}, 251), rowFrom({c.first1}, 251));
        choose(132);
        EXPECT_EQ(output2(), bytes(kSets.two(c.group, c.yields), 134));
    }
    // Group 4: a second table that begins with anything but 4 finds nothing.
    freshState();
    setRows(rowFrom({4}, 251), rowFrom({3}, 251));
    // choose returns noMatchAddress when no set fits.
    EXPECT_EQ(choose(132), globalState.noMatchAddress());
}

TEST(Quantization345, ThreeTablePassForGroupsThreeAndFourOnly)
{
    // Annex K at quality 92 and 91, under both three-table rules.
    for (int patched3 : {0, 1}) {
        for (int q : {92, 91}) {
            SCOPED_TRACE(testing::Message() << "patched " << patched3 << " quality " << q);
            freshState();
            globalState.fingerprintPatched3 = patched3;
            // Row 2 repeats chrominance row 1. The quality 92 tables give three-table position 1
            // and quality 91 gives position 2, with or without fingerprintPatched3.
            setRows(head(qualityTable(0, q)), head(qualityTable(1, q)),
                    head(qualityTable(1, q)));
            EXPECT_EQ(choose(197), globalState.dqtOutput3);
            EXPECT_EQ(output3(), bytes(kSets.three(3, q == 92 ? 1 : 2), 199));
        }
    }
    // Position 18 gives way to 15, 21 to 1.
    for (auto [position, yields] : {std::pair{18, 15}, std::pair{21, 1}, std::pair{4, 4}}) {
        freshState();
        loadThree(kSets.three(4, position));
        choose(197);
        EXPECT_EQ(output3(), bytes(kSets.three(4, yields), 199)) << position;
    }
    // Group 5 has no three-table sets.
    freshState();
    setRows(rowFrom({5}, 1), rowFrom({5}, 1), rowFrom({5}, 1));
    // SetCounts confirms zero three-table sets for group 5. So choose(197) finds nothing and
    // output3 stays unwritten.
    EXPECT_EQ(choose(197), globalState.noMatchAddress());
    EXPECT_EQ(output3(), untouched(199));
}

TEST(Quantization345, AllThreeFallsBackToShorterSharedRun)
{
    // Positions 1 and 4 share values 0..9 of tables 1 and 2: with a value at
    // 10 that no set has, position 4's tables agree with position 1 at 10.
    const unsigned char* p4 = kSets.three(4, 4);
    freshState();
    Row r1 = rowOf(p4, 1);
    r1[10] = 250;
    // r1 serves as both table 1 and table 2, so both carry 250 at value 10. Full agreement with
    // position 4 then fails at value 10.
    setRows(rowOf(p4, 0), r1, r1);
    choose(197);
    EXPECT_EQ(output3(), bytes(kSets.three(4, 1), 199));
}

TEST(Quantization345, AnyOfThreeTakesFirstSetWithOneAgreeingTable)
{
    freshState();
    // Under fingerprintPatched3, one agreeing table is enough. Here only row 0 begins with 4, and
    // three-table position 2 is chosen.
    globalState.fingerprintPatched3 = 1;
    setRows(rowFrom({4}, 1), rowFrom({250}, 1), rowFrom({250}, 1));
    choose(197);
    EXPECT_EQ(output3(), bytes(kSets.three(4, 2), 199));

    freshState();
    globalState.fingerprintPatched3 = 1;
    // Row 1 begins with 4 while row 0 runs off after its 4, and position 6 is chosen.
    setRows(rowFrom({4, 250}, 1), rowFrom({4}, 1), rowFrom({250}, 1));
    choose(197);
    EXPECT_EQ(output3(), bytes(kSets.three(4, 6), 199));

    // The same rows under the all-three rule find nothing.
    freshState();
    setRows(rowFrom({4}, 1), rowFrom({250}, 1), rowFrom({250}, 1));
    EXPECT_EQ(choose(197), globalState.noMatchAddress());
}

TEST(Quantization345, PairNeverReachesThreeTableSets)
{
    // Group 3 position 3's three-table tables 0 and 1: no two-table set of
    // group 3 has a table 1 agreeing past its first value.
    const unsigned char* three3 = kSets.three(3, 3);
    freshState();
    setRows(rowOf(three3, 0), rowOf(three3, 1));
    choose(132);
    // The three-table buffer is left unwritten, so a 132-byte search on these rows does not pick a
    // three-table set.
    EXPECT_EQ(output3(), untouched(199));
}

// One-table frames: which set and table a single fingerprint gets, by index.
TEST(Quantization345, OneTableFrames)
{
    // index says which row holds the tested fingerprint and is passed to choose(67, index). set
    // and table name the expected frame. An empty head skips the five-byte check.
    struct Case {
        const char* name;
        int group;
        int index;
        Row row;
        const unsigned char* set;
        int table;
        std::vector<unsigned char> head; // the frame's first five bytes
    };
    const unsigned char* q92three = kSets.three(3, 1);
    const unsigned char* p3three = kSets.three(3, 3);
    const unsigned char* p1four = kSets.three(4, 1);
    const Row q92 = head(qualityTable(0, 92));
    const Row ones = rowFrom({4}, 1);
    // Index 0 and 1 pick from two-table sets and index 2 from three-table sets, as the Q92 cases
    // show. A frame for table 0 opens with the set's header bytes. A frame for table 1 opens with
    // the last four values of table 0, then id 1.
    const Case cases[] = {
        {"Q92 luminance, index 0", 3, 0, q92, kSets.two(3, 9), 0, {0xFF, 0xDB, 0x00, 0x84, 0x00}},
        {"Q92 luminance, index 1", 3, 1, q92, kSets.two(3, 9), 0, {0xFF, 0xDB, 0x00, 0x84, 0x00}},
        {"Q92 luminance, index 2", 3, 2, q92, q92three, 0, {0xFF, 0xDB, 0x00, 0xC5, 0x00}},
        {"group 3 pos 3 table 0, index 2", 3, 2, rowOf(p3three, 0), p3three, 0,
         {0xFF, 0xDB, 0x00, 0xC5, 0x00}},
        {"group 3 pos 3 table 1, index 1", 3, 1, rowOf(p3three, 1), p3three, 1,
         {19, 22, 22, 21, 0x01}},
        {"group 4 pos 1 table 1, index 1", 4, 1, rowOf(p1four, 1), p1four, 1,
         {21, 24, 24, 23, 0x01}},
        {"table 2 equal to table 1 gives table 1", 4, 1, rowOf(p1four, 2), p1four, 1,
         {21, 24, 24, 23, 0x01}},
        {"4 then ones, index 0", 4, 0, ones, kSets.two(4, 18), 0, {0xFF, 0xDB, 0x00, 0x84, 0x00}},
        {"4 then ones, index 2", 4, 2, ones, kSets.three(4, 2), 0, {0xFF, 0xDB, 0x00, 0xC5, 0x00}},
        {"group 5 pos 10 table 1, index 1", 5, 1, head(qualityTable(1, 93)),
         kSets.two(5, 10), 1, {13, 14, 14, 14, 0x01}},
        {"group 3 pos 20 table 1, index 1", 3, 1, rowOf(kSets.two(3, 20), 1), kSets.two(3, 20), 1,
         {}},
        {"group 3 pos 13 table 1 gives pos 12", 3, 1, rowOf(kSets.two(3, 13), 1), kSets.two(3, 12),
         1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        // The other rows begin with the group value then fill 250. For index 1 the rows are r0,
        // c.row, r0.
        Row r0 = c.index == 0 ? c.row : rowFrom({c.group}, 250);
        setRows(r0, c.index == 1 ? c.row : r0, c.index == 2 ? c.row : r0);
        EXPECT_EQ(choose(67, c.index), globalState.dqtOutput1);
        EXPECT_EQ(output1(), frameOf(c.set, c.table));
        if (!c.head.empty()) {
            EXPECT_EQ(bytes(globalState.dqtOutput1, 5), c.head);
        }
        // A one-table search writes only the 69-byte buffer. The two- and three-table buffers stay
        // unwritten.
        EXPECT_EQ(output2(), untouched(134));
        EXPECT_EQ(output3(), untouched(199));
    }
}

TEST(Quantization345, OneTableOutsideItsIndexRangeFindsNothing)
{
    struct Case {
        int group, index;
    };
    // Group 5 has no three-table sets; index 3 is beyond every pass.
    for (const Case& c : {Case{5, 2}, Case{3, 3}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.group << " index " << c.index);
        freshState();
        const Row r = rowFrom({c.group}, 1);
        setRows(r, r, r);
        EXPECT_EQ(choose(67, c.index), globalState.noMatchAddress());
        EXPECT_EQ(output1(), untouched(69));
        EXPECT_EQ(globalState.tableSearchFlag, 1);
    }
}

TEST(Quantization345, FirstSetRuleNeedsNoAgreementAtAnyPrefix)
{
    freshState();
    globalState.dqtLength = 132;
    globalState.fingerprintPatched = 1;
    // MatchTables is called directly with prefix 25. Rows beginning {4, 250} fill 250 agree with
    // no set past value 0. The patched rule still writes group 4 position 1.
    setRows(rowFrom({4, 250}, 250), rowFrom({4, 250}, 250));
    Quantization_standard_3_4_5 set;
    EXPECT_EQ(set.MatchTables(25), globalState.dqtOutput2);
    EXPECT_EQ(output2(), bytes(kSets.two(4, 1), 134));
}

TEST(Quantization345Data, TablesGivenByQualityScaleOrWithTheirGivenValues)
{
    using ijg::kChrominanceZigzag;
    using ijg::kLuminanceZigzag;
    // p10t0 is the Annex K luminance table scaled at 23 with value 53 replaced by 13. This matches
    // table 0 of group 4 position 10.
    Table p10t0 = fromIjg(ijg::scaledAnnexKTable(kLuminanceZigzag, 23));
    p10t0[53] = 13;
    expectTables({
        {"group 5 position 1", kSets.two(5, 1), 0, fromIjg(ijg::ijgQualityTable(kLuminanceZigzag, 85))},
        {"group 3 three-table position 2", kSets.three(3, 2), 1,
         fromIjg(ijg::ijgQualityTable(kChrominanceZigzag, 91))},
        {"group 3 position 22, scale 21 %", kSets.two(3, 22), 1,
         leadingThen({4, 4, 4, 5, 4, 5, 10, 5, 5, 10, 21, 14, 12, 14}, 21)},
        {"group 4 position 10, scale 23 %", kSets.two(4, 10), 1,
         leadingThen({4, 4, 4, 6, 5, 6, 11, 6, 6, 11, 23, 15, 13, 15}, 23)},
        {"group 4 position 10, scale 23 % but value 53", kSets.two(4, 10), 0, p10t0},
        {"group 5 position 4", kSets.two(5, 4), 0, {5, 3, 4, 8, 8, 8, 7, 8}},
        {"group 5 position 4", kSets.two(5, 4), 1, {5, 5, 5, 8, 7, 8, 7, 8}},
        {"group 4 three-table position 17", kSets.three(4, 17), 1, {4, 1, 1, 2, 2, 2, 4, 2}},
    });
    EXPECT_EQ(p10t0[53], 13);
}

TEST(Quantization345Data, EverySetIsAWellFormedSegment) { expectWellFormedSets(kSets); }

TEST(Quantization345Data, SetCounts)
{
    // The last argument selects three-table sets when true. Group 5's zero three-table count is
    // what the no-match tests above rely on.
    EXPECT_EQ(setCount(kSets, 3, false), 24);
    EXPECT_EQ(setCount(kSets, 4, false), 34);
    EXPECT_EQ(setCount(kSets, 5, false), 17);
    EXPECT_EQ(setCount(kSets, 3, true), 3);
    EXPECT_EQ(setCount(kSets, 4, true), 26);
    EXPECT_EQ(setCount(kSets, 5, true), 0);
}
