// Quantization_standard_6_8_9_10_12: the stored sets whose first table begins
// with 6, 7, 8, 9, 16 or 18, and the search over them.

#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/Quantization_standard_6_8_9_10_12.h"
#include "tables/quantization/generated/Quantization_standard_6_8_9_10_12Sets.h"

using namespace quanttest;

namespace {

// kSets wraps the generated groups, indexed by the first value of table 0 and a position starting
// at 1.
const Family kSets{kQuantization_standard_6_8_9_10_12SetsGroups, kQuantization_standard_6_8_9_10_12SetsGroupCount};

// A tables value of 3 selects the three-table list, and any other value selects the two-table
// list.
const unsigned char* stored(int firstValue, int tables, int position)
{
    return tables == 3 ? kSets.three(firstValue, position) : kSets.two(firstValue, position);
}

// table returns the 64 values of table t of a stored set, which is why the full tables below are
// compared against 64-entry vectors.
Table table(int firstValue, int tables, int position, int t) { return tableOf(stored(firstValue, tables, position), t); }

// headOf cuts a stored table down to the fingerprint row that the search compares.
Row headOf(int firstValue, int tables, int position, int t) { return head(table(firstValue, tables, position, t)); }

Row quality(int t, int q) { return head(qualityTable(t, q)); }

// A stored set or one of its tables; position 0 stands for no match.
struct Where {
    int firstValue = 0;
    int tables = 2;
    int position = 0;
    int table = -1;
};

} // namespace

TEST(Standard689Data, GroupsHoldTheirSetsWithHeadersIdsAndFirstValue)
{
    const struct {
        int firstValue, twoTable, threeTable;
    } groups[] = {{18, 3, 0}, {16, 7, 0}, {9, 14, 1}, {8, 15, 4}, {6, 13, 0}, {7, 0, 2}};
    for (const auto& g : groups) {
        SCOPED_TRACE(testing::Message() << "first value " << g.firstValue);
        EXPECT_EQ(kSets.group(g.firstValue).twoTable.count, g.twoTable);
        EXPECT_EQ(kSets.group(g.firstValue).threeTable.count, g.threeTable);
        for (int tables : {2, 3}) {
            // Each pass walks positions 1 through that pass's count. It checks the header bytes, a
            // table id equal to t at tableIdOffset(t), no zero values, and the group's first
            // value.
            for (int p = 1; p <= (tables == 2 ? g.twoTable : g.threeTable); ++p) {
                const unsigned char* s = stored(g.firstValue, tables, p);
                EXPECT_EQ(bytes(s, 4), Table({0xFF, 0xDB, 0x00, static_cast<unsigned char>(tables == 2 ? 0x84 : 0xC5)}));
                for (int t = 0; t < tables; ++t) {
                    EXPECT_EQ(s[quantsearch::tableIdOffset(t)], t);
                    const Table v = tableOf(s, t);
                    EXPECT_EQ(std::count(v.begin(), v.end(), 0), 0);
                }
                EXPECT_EQ(values(s, 0)[0], g.firstValue);
            }
        }
    }
    // First values with no group make findGroup return nullptr.
    for (int v : {1, 2, 10, 17})
        EXPECT_EQ(quantsearch::findGroup(kQuantization_standard_6_8_9_10_12SetsGroups, kQuantization_standard_6_8_9_10_12SetsGroupCount, v), nullptr);
}

TEST(Standard689Data, TablesGivenByQualityScaleOrInFull)
{
    Table g8p7t1 = {8, 19, 19, 25, 22, 25, 50, 27, 27, 50, 104, 70, 59, 70};
    // The fourteen listed values are padded to 64 with 104.
    g8p7t1.resize(64, 104);
    const Table g6p2t0 = {6,  4,  4,  5,  4,  4,  6,  5,  5,  5,  6,  6,  6,  7,  9,  14, 9,  9,  8,  8,  9,  18,
                          13, 13, 10, 14, 21, 18, 19, 19, 20, 18, 10, 10, 23, 26, 33, 28, 23, 24, 31, 25, 20, 20,
                          29, 39, 29, 31, 34, 19, 37, 37, 37, 22, 28, 41, 43, 40, 36, 43, 33, 36, 37, 36};
    const Table g8three1t0 = {8,  4,  4,  7,  3,  3,  6,  2,  2,  5,  5,  5,  4,  6,  6,  3,  7,  7,  9,  8,  8,  10,
                              9,  9,  11, 10, 10, 12, 11, 11, 13, 12, 12, 14, 13, 13, 15, 14, 14, 17, 15, 15, 18, 17,
                              17, 19, 18, 18, 20, 19, 19, 21, 20, 20, 22, 21, 21, 23, 22, 22, 24, 23, 23, 25};
    const struct {
        const char* name;
        int firstValue, tables, position, table;
        Table expected;
    } cases[] = {
        {"18/3 quality 44", 18, 2, 3, 0, qualityTable(0, 44)},
        {"16/5 quality 50", 16, 2, 5, 1, qualityTable(1, 50)},
        {"16/6 repeats 16/5", 16, 2, 6, 0, qualityTable(0, 50)},
        {"16/2 scale 201 with changes", 16, 2, 2, 1, changed(scaleTable(1, 201), {{0, 16}, {12, 112}})},
        {"9/2 quality 72", 9, 2, 2, 0, qualityTable(0, 72)},
        {"9/13 scale 107 with changes", 9, 2, 13, 1, changed(scaleTable(1, 107), {{0, 9}, {4, 23}})},
        {"8/1 quality 75", 8, 2, 1, 1, qualityTable(1, 75)},
        {"8/11 quality 53 with changes", 8, 2, 11, 0,
         changed(qualityTable(0, 53), {{0, 8}, {36, 87}, {60, 87}, {45, 103}})},
        {"8/7 table 1 in full", 8, 2, 7, 1, g8p7t1},
        {"6/2 table 0 in full", 6, 2, 2, 0, g6p2t0},
        {"6/4 quality 80", 6, 2, 4, 0, qualityTable(0, 80)},
        {"6/7 quality 80 with value 35", 6, 2, 7, 0, changed(qualityTable(0, 80), {{35, 28}})},
        {"6/8 as 6/5 with values 43 and 44", 6, 2, 8, 0, changed(table(6, 2, 5, 0), {{43, 16}, {44, 16}})},
        {"6/8 table 1 as 6/5's", 6, 2, 8, 1, table(6, 2, 5, 1)},
        {"7/1 quality 77, table 2", 7, 3, 1, 2, qualityTable(2, 77)},
        {"7/2 quality 78", 7, 3, 2, 0, qualityTable(0, 78)},
        {"8/1 three tables, table 0 in full", 8, 3, 1, 0, g8three1t0},
        {"8/3 three tables, quality 76 with value 40", 8, 3, 3, 0, changed(qualityTable(0, 76), {{40, 33}})},
        {"9/1 three tables, quality 73", 9, 3, 1, 1, qualityTable(1, 73)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table(c.firstValue, c.tables, c.position, c.table), c.expected);
    }
}

TEST(Standard689Data, FixedTablesKeepTheirLeadingValuesAndStayDistinct)
{
    const struct {
        int firstValue, position, table;
        Table lead;
    } cases[] = {
        {18, 2, 0, {18, 14, 14, 14, 14, 16, 14, 21}}, {18, 2, 1, {20, 19, 19, 22, 25, 22, 27, 23}},
        {16, 2, 0, {16, 22, 24, 28, 24, 20, 32, 28}}, {16, 4, 1, {16, 18, 18, 24, 20, 24, 46, 26}},
        {9, 4, 0, {9, 6, 6, 20, 18, 17, 21, 20}},     {9, 5, 1, {9, 10, 10, 14, 12, 14, 26, 15}},
        {9, 12, 0, {9, 13, 14, 16, 14, 12, 19, 16}},  {8, 6, 1, {8, 9, 9, 16, 14, 16, 29, 20}},
        {8, 13, 0, {8, 11, 12, 14, 12, 10, 17, 14}},  {6, 6, 0, {6, 6, 6, 6, 6, 6, 7, 7}},
        {6, 5, 1, {7, 7, 7, 13, 12, 13, 24, 16}},     {6, 13, 0, {6, 9, 10, 11, 10, 8, 13, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstValue << "/" << c.position << " table " << c.table);
        const Table v = table(c.firstValue, 2, c.position, c.table);
        // Only the first eight values are checked, since these tables have no quality or scale
        // form here.
        EXPECT_EQ(Table(v.begin(), v.begin() + 8), c.lead);
    }
    // Tables that share their first eight values still differ within the
    // first 25, so a fingerprint can tell them apart ...
    EXPECT_NE(headOf(6, 2, 3, 1), headOf(6, 2, 5, 1));
    EXPECT_NE(headOf(9, 2, 4, 1), headOf(9, 2, 5, 1));
    EXPECT_NE(headOf(9, 2, 8, 0), headOf(9, 2, 11, 0));
    EXPECT_NE(headOf(9, 2, 10, 0), headOf(9, 2, 12, 0));
    // ... except where the sets are meant to agree.
    EXPECT_EQ(headOf(8, 2, 12, 0), headOf(8, 2, 9, 0));
}

TEST(Standard689Search, TwoTableSegments)
{
    const struct {
        const char* name;
        Row row0, row1;
        int patched;
        Where expected;
        // atFirstCall says the match came at prefix length 25. When false, the search only agreed
        // at a shorter prefix.
        bool atFirstCall;
    } cases[] = {
        {"quality 80: position 4 of 6, never 7", quality(0, 80), quality(1, 80), 0, {6, 2, 4}, true},
        {"tables of 6/8: position 5", headOf(6, 2, 8, 0), headOf(6, 2, 8, 1), 0, {6, 2, 5}, true},
        {"quality 75: position 1 of 8", quality(0, 75), quality(1, 75), 0, {8, 2, 1}, true},
        {"quality 50: position 5 of 16, never 6", quality(0, 50), quality(1, 50), 0, {16, 2, 5}, true},
        {"quality 44: position 3 of 18", quality(0, 44), quality(1, 44), 0, {18, 2, 3}, true},
        {"quality 72: position 2 of 9", quality(0, 72), quality(1, 72), 0, {9, 2, 2}, true},
        {"table 0 of 8/7 beside another table 1 is not 8/7", headOf(8, 2, 7, 0), quality(1, 75), 0, {8, 2, 1},
         false},
        {"first value 7 has no two-table sets", quality(0, 77), quality(1, 77), 0, {}, false},
        {"patched, 6: first set whatever the tables", headOf(6, 2, 13, 0), headOf(6, 2, 13, 0), 1, {6, 2, 1},
         true},
        {"patched, 8: first set", onlyFirst(8), onlyFirst(8), 1, {8, 2, 1}, true},
        {"patched, 9: first set", quality(0, 72), quality(0, 72), 1, {9, 2, 1}, true},
        {"patched, 16: 16/3's table 0 finds 16/1", headOf(16, 2, 3, 0), headOf(16, 2, 3, 0), 1, {16, 2, 1}, true},
        {"patched, 16: tables of 16/7 find 16/3 through table 1", headOf(16, 2, 7, 0), headOf(16, 2, 7, 1), 1,
         {16, 2, 3}, true},
        {"patched, 18: either table", onlyFirst(18), headOf(18, 2, 2, 1), 1, {18, 2, 2}, true},
        {"patched, 7: still nothing", quality(0, 77), quality(1, 77), 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Mode fields here are the length, table index, fingerprintPatched and
        // fingerprintPatched3. The later check of dqtTableIndex and both flags bears out this
        // order.
        prepare({132, 0, c.patched, 0});
        setRows(c.row0, c.row1);
        const Outcome out = longestMatch<Quantization_standard_6_8_9_10_12>();
        // In a no-match case the result is noMatchAddress, tableSearchFlag is 1, and every output
        // buffer is left unwritten.
        if (c.expected.position == 0) {
            EXPECT_EQ(out.result, globalState.noMatchAddress());
            EXPECT_EQ(globalState.tableSearchFlag, 1);
            EXPECT_TRUE(buffersUntouched());
            continue;
        }
        EXPECT_EQ(out.result, globalState.dqtOutput2);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        // The message reports the prefix length that actually matched when atFirstCall is wrong.
        EXPECT_EQ(out.prefixLength == 25, c.atFirstCall) << "matched at " << out.prefixLength;
        EXPECT_EQ(output2(), bytes(stored(c.expected.firstValue, 2, c.expected.position), 134));
    }
}

TEST(Standard689Search, OneTableSegments)
{
    const struct {
        const char* name;
        int index;
        Row row0, row;
        Where expected;
    } cases[] = {
        {"second table of 8: 8/1 table 1", 1, quality(0, 75), quality(1, 75), {8, 2, 1, 1}},
        {"first table, chrominance quality 82 begins with 6: 6/2 table 1", 0, {}, quality(1, 82), {6, 2, 2, 1}},
        {"table 0 of 6/5 finds 6/3's", 0, {}, headOf(6, 2, 5, 0), {6, 2, 3, 0}},
        {"luminance quality 75 first: two-table 8/1, not three-table 8/4", 0, {}, quality(0, 75), {8, 2, 1, 0}},
        {"table 0 of 9/14 finds 9/13's", 0, {}, headOf(9, 2, 14, 0), {9, 2, 13, 0}},
        {"second table of 16: 16/3 table 1", 1, onlyFirst(16), headOf(16, 2, 3, 1), {16, 2, 3, 1}},
        {"table 1 of 8/4 before any later table 0", 1, onlyFirst(8), headOf(8, 2, 4, 1), {8, 2, 4, 1}},
        {"third table of 8: three-table 8/4 table 0", 2, quality(0, 75), quality(0, 75), {8, 3, 4, 0}},
        {"second table of 8 equal to three-table 8/1 table 2", 1, onlyFirst(8), headOf(8, 3, 1, 2), {8, 3, 1, 2}},
        {"third table of 7: 7/1 table 1, not its equal table 2", 2, onlyFirst(7), quality(1, 77), {7, 3, 1, 1}},
        {"first table of 7: quality 78 in 7/2", 0, {}, quality(0, 78), {7, 3, 2, 0}},
        {"third table of 6: no three-table sets", 2, onlyFirst(6), quality(0, 80), {}},
        {"third table of 18: nothing", 2, onlyFirst(18), headOf(18, 2, 1, 0), {}},
        {"fourth table: nothing", 3, quality(0, 75), quality(0, 75), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both patched flags are on, and the length is 67.
        prepare({67, c.index, 1, 1});
        // Each row starts as row0, and only the row at index is replaced. Index 3 replaces none.
        // Where index is 0, row0 is empty, so rows 1 and 2 stay empty.
        Row rows[3] = {c.row0, c.row0, c.row0};
        if (c.index <= 2)
            rows[c.index] = c.row;
        setRows(rows[0], rows[1], rows[2]);
        const Outcome out = longestMatch<Quantization_standard_6_8_9_10_12>();
        if (c.expected.position == 0) {
            EXPECT_EQ(out.result, globalState.noMatchAddress());
            EXPECT_EQ(globalState.tableSearchFlag, 1);
            EXPECT_TRUE(buffersUntouched());
            continue;
        }
        EXPECT_EQ(out.result, globalState.dqtOutput1);
        // A one-table match in these cases comes at the full prefix of 25.
        EXPECT_EQ(out.prefixLength, 25);
        const unsigned char* s = stored(c.expected.firstValue, c.expected.tables, c.expected.position);
        EXPECT_EQ(output1(), frameOf(s, c.expected.table));
        // Byte 4 of the frame is the table id. Frames start four bytes before it.
        EXPECT_EQ(globalState.dqtOutput1[4], c.expected.table);
    }
}

TEST(Standard689Search, OneTableFramesBeginFourBytesBeforeTheId)
{
    prepare({67, 1, 0, 0});
    setRows(quality(0, 75), quality(1, 75));
    longestMatch<Quantization_standard_6_8_9_10_12>();
    const Table t0 = qualityTable(0, 75);
    // For index 1 the frame opens with values 60 to 63 of table 0 and id 1, then the 64 values of
    // table 1.
    EXPECT_EQ(bytes(globalState.dqtOutput1, 5), Table({t0[60], t0[61], t0[62], t0[63], 1}));
    EXPECT_EQ(bytes(globalState.dqtOutput1 + 5, 64), qualityTable(1, 75));

    prepare({67, 2, 0, 0});
    setRows(onlyFirst(8), onlyFirst(8), quality(0, 75));
    longestMatch<Quantization_standard_6_8_9_10_12>();
    // A three-table set's table 0 frame opens with its header and id 0.
    EXPECT_EQ(bytes(globalState.dqtOutput1, 5), Table({0xFF, 0xDB, 0x00, 0xC5, 0}));
}

TEST(Standard689Search, ThreeTableSegments)
{
    const struct {
        const char* name;
        Row row0, row1, row2;
        int patched3;
        Where expected;
    } cases[] = {
        {"quality 76: 8/2, never 8/3", quality(0, 76), quality(1, 76), quality(2, 76), 0, {8, 3, 2}},
        {"quality 75: 8/4", quality(0, 75), quality(1, 75), quality(2, 75), 0, {8, 3, 4}},
        {"quality 75, patched: 8/4", quality(0, 75), quality(1, 75), quality(2, 75), 1, {8, 3, 4}},
        {"quality 77: 7/1", quality(0, 77), quality(1, 77), quality(2, 77), 0, {7, 3, 1}},
        {"quality 78: 7/2", quality(0, 78), quality(1, 78), quality(2, 78), 0, {7, 3, 2}},
        {"quality 73: 9/1", quality(0, 73), quality(1, 73), quality(2, 73), 0, {9, 3, 1}},
        {"patched: row 1 alone finds 7/2", onlyFirst(7), quality(1, 78), onlyFirst(200), 1, {7, 3, 2}},
        {"first value 6: no three-table sets", quality(0, 80), quality(1, 80), quality(2, 80), 0, {}},
        {"first value 16: no three-table sets", quality(0, 50), quality(1, 50), quality(2, 50), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only fingerprintPatched3 varies here, and the length is 197.
        prepare({197, 0, 0, c.patched3});
        setRows(c.row0, c.row1, c.row2);
        const Outcome out = longestMatch<Quantization_standard_6_8_9_10_12>();
        if (c.expected.position == 0) {
            EXPECT_EQ(out.result, globalState.noMatchAddress());
            EXPECT_TRUE(buffersUntouched());
            continue;
        }
        EXPECT_EQ(out.result, globalState.dqtOutput3);
        EXPECT_EQ(out.prefixLength, 25);
        EXPECT_EQ(output3(), bytes(stored(c.expected.firstValue, 3, c.expected.position), 199));
    }
}

TEST(Standard689Search, AllThreeAgainstAnyOfThree)
{
    // Rows 0 and 1 equal to tables 0 and 1 of three-table 8/1 and row 2 equal
    // to its table 1: not all three agree, but one is enough once patched.
    for (int patched3 : {0, 1}) {
        SCOPED_TRACE(patched3 ? "patched" : "not patched");
        prepare({197, 0, 0, patched3});
        setRows(headOf(8, 3, 1, 0), headOf(8, 3, 1, 1), headOf(8, 3, 1, 1));
        Quantization_standard_6_8_9_10_12 set;
        const unsigned char* result = set.MatchTables(25);
        if (patched3) {
            EXPECT_EQ(result, globalState.dqtOutput3);
            EXPECT_EQ(output3(), bytes(stored(8, 3, 1), 199));
        } else {
            EXPECT_EQ(result, globalState.noMatchAddress());
            EXPECT_TRUE(buffersUntouched());
        }
    }
}

TEST(Standard689Search, NoMatchLeavesBuffersAndSetsTheFlag)
{
    const struct {
        const char* name;
        Mode mode;
        // flagOnEntry checks that a failed search sets tableSearchFlag to 1 whatever it held.
        int flagOnEntry;
        Row rows;
    } cases[] = {
        {"three tables with the flag at 0", {197, 0, 0, 0}, 0, quality(0, 75)},
        {"one table of 7 with the flag at 0", {67, 0, 0, 0}, 0, quality(0, 78)},
        {"length 0", {0, 0, 0, 0}, 1, quality(0, 75)},
        {"length 134", {134, 0, 0, 0}, 1, quality(0, 75)},
        {"first value 10", {132, 0, 0, 0}, 1, onlyFirst(10)},
        {"first value 17", {67, 0, 0, 0}, 1, onlyFirst(17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.mode);
        setRows(c.rows, c.rows, c.rows);
        globalState.tableSearchFlag = c.flagOnEntry;
        Quantization_standard_6_8_9_10_12 set;
        // The searches fail even at prefix 1, the shortest used here.
        EXPECT_EQ(set.MatchTables(1), globalState.noMatchAddress());
        EXPECT_EQ(globalState.tableSearchFlag, 1);
        EXPECT_TRUE(buffersUntouched());
    }
}

TEST(Standard689Search, PrefixLengthOneTakesTheFirstSetWhoseTablesBeginAlike)
{
    prepare({132, 0, 0, 0});
    setRows(onlyFirst(9), onlyFirst(10));
    Quantization_standard_6_8_9_10_12 set;
    // At prefix 2 nothing agrees. The result below therefore rests on first values alone.
    EXPECT_EQ(set.MatchTables(2), globalState.noMatchAddress());
    // 9/1's table 1 begins with 9; 9/2 (quality 72) is the first set whose
    // table 1 begins with 10.
    EXPECT_EQ(set.MatchTables(1), globalState.dqtOutput2);
    EXPECT_EQ(output2(), bytes(stored(9, 2, 2), 134));
}

TEST(Standard689Search, LeavesFingerprintsIndexAndFlagsAlone)
{
    // Index 1 and both patched flags set to 1 are the values the checks below expect back
    // unchanged.
    prepare({67, 1, 1, 1});
    setRows(quality(0, 75), quality(1, 75), quality(2, 75));
    longestMatch<Quantization_standard_6_8_9_10_12>();
    // The search reads the fingerprint rows but does not rewrite them.
    EXPECT_EQ(currentRow(0), quality(0, 75));
    EXPECT_EQ(currentRow(1), quality(1, 75));
    EXPECT_EQ(currentRow(2), quality(2, 75));
    EXPECT_EQ(globalState.dqtTableIndex, 1);
    EXPECT_EQ(globalState.fingerprintPatched, 1);
    EXPECT_EQ(globalState.fingerprintPatched3, 1);
}
