// Quantization_StandardTables: the stored sets whose first table begins with 1,
// and the search over them.

#include "tests/tables/quantization/QuantSearchTesting.h"
#include "tables/quantization/Quantization_StandardTables.h"
#include "tables/quantization/generated/Quantization_StandardTablesSets.h"

#include <set>

using namespace quanttest;

namespace {

// Entry 1..64 in stored order: 61 two-table entries, then 3 three-table ones.
const unsigned char* entry(int number)
{
    // Numbers run from 1, as the tests do: entry 1 is twoTable.set(0), entry 61 is
    // twoTable.set(60) and entry 62 is threeTable.set(0), so entry 64 is threeTable.set(2). Only
    // group 0 is read, which the first test checks is the sole group.
    const quantsearch::SetGroup& g = kQuantization_StandardTablesSetsGroups[0];
    return number <= g.twoTable.count ? g.twoTable.set(number - 1) : g.threeTable.set(number - 1 - g.twoTable.count);
}

// The 61 here must match twoTable.count, which the first test asserts. If the stored sets change,
// both places change together.
int tablesOf(int number) { return number <= 61 ? 2 : 3; }

// L builds rule-0 tables and C rule-1 tables at scale s. Entry 21, which stores chrominance first,
// equals C(4) in its first table, so C is the chrominance rule.
Table L(int s) { return scaleTable(0, s); }
Table C(int s) { return scaleTable(1, s); }
// A row with no listed values and every remaining value 1, which the cases below call "all ones".
Row ones() { return rowFrom({}, 1); }

// Tables the set gives by a scaling rule; the rest are the set's own.
bool givenByRule(int number, int table)
{
    // Entries whose first (table 0) or second (table 1) table follows a scaling rule, possibly
    // with a few values changed. Any table index other than 0 reads the second set. Rule tables
    // can recur across entries (entry 1 and entry 62 both start with all ones), so the search test
    // skips them.
    static const std::set<int> first = {1, 2, 7, 13, 15, 21, 22, 41, 51, 53, 56, 62};
    static const std::set<int> second = {1,  2,  3,  7,  13, 15, 17, 20, 21, 22, 23, 26, 28, 32,
                                         34, 39, 41, 42, 47, 48, 49, 52, 53, 54, 55, 56, 59, 62};
    return (table == 0 ? first : second).count(number) > 0;
}

// The no-match contract every failing search must keep: the shared no-match address, the flag left
// at 1, and no output buffer written.
void expectNoMatch(const unsigned char* result)
{
    EXPECT_EQ(result, globalState.noMatchAddress());
    EXPECT_EQ(globalState.tableSearchFlag, 1);
    EXPECT_TRUE(buffersUntouched());
}

} // namespace

TEST(StandardTablesData, EntriesHaveTheirLayoutIdsAndFirstValues)
{
    // entry() reads only group 0, so a second group would go unseen by every test here.
    ASSERT_EQ(kQuantization_StandardTablesSetsGroupCount, 1);
    EXPECT_EQ(kQuantization_StandardTablesSetsGroups[0].twoTable.count, 61);
    EXPECT_EQ(kQuantization_StandardTablesSetsGroups[0].threeTable.count, 3);
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE(testing::Message() << "entry " << n);
        const unsigned char* e = entry(n);
        const int tables = tablesOf(n);
        // Each entry begins with the JPEG DQT marker FF DB and a 16-bit length: 0x84 = 132 = 2 +
        // 2×65 for two tables, and 0xC5 = 197 = 2 + 3×65 for three. Each table takes one id byte
        // plus 64 values.
        EXPECT_EQ(bytes(e, 4), Table({0xFF, 0xDB, 0x00, static_cast<unsigned char>(tables == 2 ? 0x84 : 0xC5)}));
        for (int t = 0; t < tables; ++t) {
            // For entry 21 the ids run 1, 0 instead of 0, 1.
            const int id = n == 21 ? 1 - t : t; // entry 21 stores chrominance first
            EXPECT_EQ(e[quantsearch::tableIdOffset(t)], id);
            const Table v = tableOf(e, t);
            // No stored value is 0, so a zero in a fingerprint can never agree with a stored
            // value.
            EXPECT_EQ(std::count(v.begin(), v.end(), 0), 0);
        }
        // The first value of table 0 is 1 in every entry except entry 36, whose first value is 3.
        EXPECT_EQ(values(e, 0)[0], n == 36 ? 3 : 1);
    }
    // Entries 63 and 64 repeat their second table as their third.
    for (int n : {63, 64})
        EXPECT_EQ(tableOf(entry(n), 2), tableOf(entry(n), 1));
}

TEST(StandardTablesData, TablesGivenByRuleOrInFull)
{
    // Entry 4's first table follows no rule, so all 64 values are spelled out.
    const Table entry4first = {1,  1,  1,  2,  1,  1,  2,  2,  2,  2,  3,  2,  2,  3,  3,  6,  4,  3,  3,  3,  3, 7,
                               5,  8,  4,  6,  8,  8,  10, 9,  8,  7,  11, 8,  10, 14, 13, 11, 10, 10, 12, 10, 8, 8,
                               11, 16, 12, 12, 13, 15, 15, 15, 15, 9,  11, 16, 17, 15, 14, 17, 13, 14, 14, 14};
    // Only 25 values are listed, and resize fills values 25..63 with 26.
    Table entry4second = {4, 4, 4, 5, 4, 5, 9, 5, 5, 9, 15, 10, 8, 10, 15, 26, 19, 9, 9, 19, 26, 26, 26, 26, 13};
    entry4second.resize(64, 26);
    // Each case gives an entry number, a table index within it, and the full 64 values expected.
    // changed(base, {{i, v}}) is a rule table with value i set to v.
    const struct {
        int entry, table;
        Table expected;
    } cases[] = {
        {1, 0, Table(64, 1)},
        {1, 1, Table(64, 1)},
        {2, 0, L(5)},
        {2, 1, C(5)},
        {3, 1, changed(C(3), {{10, 2}, {12, 1}, {14, 2}})},
        {4, 0, entry4first},
        {4, 1, entry4second},
        {13, 0, L(2)},
        {15, 1, C(8)},
        {21, 0, C(4)},
        {21, 1, L(4)},
        {28, 1, changed(C(28), {{0, 1}, {11, 19}, {13, 19}})},
        {41, 0, changed(L(2), {{35, 2}, {39, 2}, {41, 2}})},
        {48, 1, changed(C(12), {{1, 3}, {2, 3}})},
        {51, 0, changed(L(0), {{61, 2}, {62, 2}, {63, 2}})},
        {53, 0, changed(L(6), {{36, 5}, {45, 6}, {60, 5}})},
        {56, 0, changed(L(8), {{13, 1}})},
        {59, 1, changed(C(11), {{3, 2}, {5, 2}})},
        {62, 2, Table(64, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " table " << c.table);
        // tableOf reads the 64 values that follow the table's id byte.
        EXPECT_EQ(tableOf(entry(c.entry), c.table), c.expected);
    }
}

TEST(StandardTablesSearch, EveryOwnTableIsFoundByItsOwnValues)
{
    // A one-table fingerprint equal to one of the set's own tables finds that
    // very table at 25 values: no other table shares its first 25 values.
    for (int n = 1; n <= 64; ++n) {
        // Only tables 0 and 1 are tried. The third table of entries 63 and 64 equals their second,
        // so it is covered.
        for (int t = 0; t < 2; ++t) {
            if (givenByRule(n, t))
                continue;
            SCOPED_TRACE(testing::Message() << "entry " << n << " table " << t);
            // Two-table entries put the fingerprint in slot t. Entries 62..64 are searched through
            // slot 2, which the one-table tests show reaches only the three-table entries.
            const int index = n <= 61 ? t : 2;
            // 67 = 2 + 65 is the length of a single-table segment. The second field picks which
            // table of the image that segment is.
            prepare({67, index, 0, 0});
            // Row 0 always carries the entry's table 0, even when another slot is the one
            // searched.
            Row rows[3] = {head(tableOf(entry(n), 0)), {}, {}};
            rows[index] = head(tableOf(entry(n), t));
            setRows(rows[0], rows[1], rows[2]);
            const Outcome out = longestMatch<Quantization_StandardTables>();
            // A longest match of exactly 25 means the fingerprint's full head is needed. No other
            // table agrees on all 25 values, and a shorter prefix may tie with another table.
            EXPECT_EQ(out.prefixLength, 25);
            // frameOf gives the 69 bytes a one-table match writes to output 1.
            EXPECT_EQ(output1(), frameOf(entry(n), t));
        }
    }
}

TEST(StandardTablesSearch, TwoTableSegments)
{
    // Value 10 (the 11th) becomes 9, so a prefix of 10 still agrees with entry 2 and a prefix of
    // 11 does not.
    const Row differAt10 = [] { Row r = head(L(5)); r[10] = 9; return r; }();
    const Row chromaDifferAt10 = [] { Row r = head(C(5)); r[10] = 9; return r; }();
    const struct {
        const char* name;
        Row row0, row1;
        int patched, prefix;
        int entry; // 0: no match
    } cases[] = {
        {"all ones: entry 1", ones(), ones(), 0, 25, 1},
        {"L(5) and C(5): entry 2", head(L(5)), head(C(5)), 0, 25, 2},
        {"ones and C(5), unpatched: nothing", ones(), head(C(5)), 0, 25, 0},
        {"ones and C(5), patched: entry 1 through its first table", ones(), head(C(5)), 1, 25, 1},
        {"C(5) twice, patched: entry 2 through its second table", head(C(5)), head(C(5)), 1, 25, 2},
        {"C(5) twice, unpatched: nothing", head(C(5)), head(C(5)), 0, 25, 0},
        {"rows differing at value 10, prefix 10", differAt10, chromaDifferAt10, 0, 10, 2},
        {"rows differing at value 10, prefix 11", differAt10, chromaDifferAt10, 0, 11, 0},
        {"C(4) then L(4): entry 21", head(C(4)), head(L(4)), 0, 25, 21},
        {"L(6) and C(6): entry 7, not the later 53", head(L(6)), head(C(6)), 0, 25, 7},
        {"entry 4's own tables", head(tableOf(entry(4), 0)), head(tableOf(entry(4), 1)), 0, 25, 4},
        {"three-table entries take no part", head(tableOf(entry(63), 0)), head(tableOf(entry(63), 1)), 0, 25, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third field is the patched flag, which lets a pair match an entry through either
        // table instead of both.
        prepare({132, 0, c.patched, 0});
        setRows(c.row0, c.row1);
        // Entries are tried in stored order and the first match wins. That is why L(6) with C(6)
        // gives entry 7, not entry 53.
        Quantization_StandardTables set;
        const unsigned char* result = set.MatchTables(c.prefix);
        if (c.entry == 0) {
            expectNoMatch(result);
            continue;
        }
        // A two-table hit returns output 2, clears the flag to 0, and copies the whole 134-byte
        // segment (2 marker bytes plus 132).
        EXPECT_EQ(result, globalState.dqtOutput2);
        EXPECT_EQ(globalState.tableSearchFlag, 0);
        EXPECT_EQ(output2(), bytes(entry(c.entry), 134));
    }
}

TEST(StandardTablesSearch, WholeCopiesKeepTheirIds)
{
    // The expected bytes are the header, id 0, 64 ones, id 1 and 64 ones: 4 + 65 + 65 = 134.
    prepare({132, 0, 0, 0});
    setRows(ones(), ones());
    longestMatch<Quantization_StandardTables>();
    Table expected = {0xFF, 0xDB, 0x00, 0x84, 0x00};
    expected.insert(expected.end(), 64, 1);
    expected.push_back(0x01);
    expected.insert(expected.end(), 64, 1);
    EXPECT_EQ(output2(), expected);

    prepare({132, 0, 0, 0});
    setRows(head(C(4)), head(L(4)));
    longestMatch<Quantization_StandardTables>();
    // The copy keeps entry 21's stored ids, so offset 4 (first id) holds 1 and offset 69 = 4 + 65
    // (second id) holds 0. This holds even though the fingerprint order was chrominance first.
    EXPECT_EQ(globalState.dqtOutput2[4], 1);
    EXPECT_EQ(globalState.dqtOutput2[69], 0);
}

TEST(StandardTablesSearch, OneTableSegments)
{
    const struct {
        const char* name;
        int index;
        Row row;
        int entry, table; // entry 0: no match
    } cases[] = {
        {"first table all ones: entry 1 table 0", 0, ones(), 1, 0},
        {"second table C(5): entry 2 table 1", 1, head(C(5)), 2, 1},
        {"second table all ones: entry 1 table 0, the first tried", 1, ones(), 1, 0},
        {"third table all ones: entry 62 table 0", 2, ones(), 62, 0},
        {"third table C(5): no three-table entry holds it", 2, head(C(5)), 0, -1},
        {"fourth table: nothing", 3, ones(), 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both patched flags are set here. Slots the case does not name stay all ones.
        prepare({67, c.index, 1, 1});
        Row rows[3] = {ones(), ones(), ones()};
        // Index 3 has no row slot, so all three rows stay ones, and the search still finds
        // nothing.
        if (c.index <= 2)
            rows[c.index] = c.row;
        setRows(rows[0], rows[1], rows[2]);
        Quantization_StandardTables set;
        const unsigned char* result = set.MatchTables(25);
        if (c.entry == 0) {
            expectNoMatch(result);
            continue;
        }
        EXPECT_EQ(result, globalState.dqtOutput1);
        EXPECT_EQ(output1(), frameOf(entry(c.entry), c.table));
    }
}

TEST(StandardTablesSearch, OneTableFramesBeginFourBytesBeforeTheId)
{
    prepare({67, 1, 0, 0});
    setRows(ones(), head(C(5)));
    longestMatch<Quantization_StandardTables>();
    // A table-1 frame starts at offset 65 = 4 + 1 + 60, so its first four bytes are values 60..63
    // of L(5), all 5. They are followed by id 1 at offset 69 and then C(5).
    EXPECT_EQ(bytes(globalState.dqtOutput1, 5), Table({5, 5, 5, 5, 1})); // the last values of L(5)
    EXPECT_EQ(bytes(globalState.dqtOutput1 + 5, 64), C(5));

    prepare({67, 2, 0, 0});
    setRows(ones(), ones(), ones());
    longestMatch<Quantization_StandardTables>();
    // For table 0 the four bytes before the id are the segment header itself, here the three-table
    // length 0xC5 of entry 62.
    Table expected = {0xFF, 0xDB, 0x00, 0xC5, 0x00};
    expected.insert(expected.end(), 64, 1);
    EXPECT_EQ(output1(), expected);
}

TEST(StandardTablesSearch, ThreeTableSegments)
{
    Row high = ones();
    // Only value 0 of row 2 differs from entry 62's all-ones third table.
    high[0] = 255;
    const Row e64[3] = {head(tableOf(entry(64), 0)), head(tableOf(entry(64), 1)), head(tableOf(entry(64), 2))};
    const struct {
        const char* name;
        Row row0, row1, row2;
        int patched3;
        int entry;
    } cases[] = {
        {"all ones: entry 62", ones(), ones(), ones(), 0, 62},
        {"row 2 beginning with 255, unpatched: nothing", ones(), ones(), high, 0, 0},
        {"row 2 beginning with 255, patched: entry 62", ones(), ones(), high, 1, 62},
        {"entry 64's own tables", e64[0], e64[1], e64[2], 0, 64},
        {"two-table entries take no part", head(L(5)), head(C(5)), head(C(5)), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth field is the three-table patched flag. With it set, entry 62 still matches
        // although row 2 disagrees at value 0.
        prepare({197, 0, 0, c.patched3});
        setRows(c.row0, c.row1, c.row2);
        Quantization_StandardTables set;
        const unsigned char* result = set.MatchTables(25);
        if (c.entry == 0) {
            expectNoMatch(result);
            continue;
        }
        EXPECT_EQ(result, globalState.dqtOutput3);
        // A three-table hit copies 199 bytes: 2 marker bytes plus 197.
        EXPECT_EQ(output3(), bytes(entry(c.entry), 199));
    }
}

TEST(StandardTablesSearch, NothingIsComparedWithTheFlagClearOrAnotherLength)
{
    const struct {
        const char* name;
        // Lengths 0 and 68 are neither 67, 132 nor 197. The flag field is the search flag as found
        // on entry to the call.
        int dqtLength, flagOnEntry;
    } cases[] = {
        {"flag 0, two tables", 132, 0}, {"flag 0, one table", 67, 0}, {"flag 0, three tables", 197, 0},
        {"length 0", 0, 1},             {"length 68", 68, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare({c.dqtLength, 0, 0, 0});
        setRows(ones(), ones(), ones());
        // Set after prepare, so this value, not prepare's, is what MatchTables sees.
        globalState.tableSearchFlag = c.flagOnEntry;
        Quantization_StandardTables set;
        expectNoMatch(set.MatchTables(25));
    }
}
