/*
 * Checks the generated set data directly rather than through the chooser. Tables must follow the
 * IJG quality rule over Annex K, some tables must keep listed leading values, and every stored set
 * must be a well-formed DQT segment. The tests also pin the set counts per group and check that
 * quantsearch::searchGroup turns down calls outside its range. The three Family constants reach
 * the groups of the 02, 3_4_5 and others classes. values and tableOf read a table's 64 values
 * starting one byte after its id, and positions passed to two and three count from 1.
 */
#include "tables/quantization/IjgQuality.h"
#include "tests/tables/quantization/QuantTestSupport.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"
#include "tables/quantization/generated/Quantization_standard_3_4_5Sets.h"
#include "tables/quantization/generated/Quantization_standard_15_21_50_othersSets.h"

using namespace quanttest;

namespace {

// Each Family holds only the pointer to a generated group array and its count; lookups go through
// Family::group, which flags a missing first value as a test failure.
const Family k02{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};
const Family k345{kQuantization_standard_3_4_5SetsGroups, kQuantization_standard_3_4_5SetsGroupCount};
const Family kOthers{kQuantization_standard_15_21_50_othersSetsGroups, kQuantization_standard_15_21_50_othersSetsGroupCount};

// Table t's 64 values, which start one byte after the id byte found at tableIdOffset(t).
std::vector<unsigned char> tableOf(const unsigned char* set, int t) { return bytes(values(set, t), 64); }

// Copies an ijg::Table into a byte vector so that it compares with tableOf under EXPECT_EQ.
std::vector<unsigned char> asBytes(const ijg::Table& t) { return {t.begin(), t.end()}; }

// Leading values, then value repeated up to total entries. For example, run({4, 4, 4}, 21) gives
// 4, 4, 4 and then 61 entries of 21.
std::vector<unsigned char> run(std::initializer_list<int> leading, int value, int total = 64)
{
    std::vector<unsigned char> out(leading.begin(), leading.end());
    out.resize(total, static_cast<unsigned char>(value));
    return out;
}

} // namespace

TEST(QuantizationData, IjgQualityRule)
{
    // The scale is 5000 / q below quality 50 and 200 - 2q from 50 up. For example, 10 gives 500,
    // 16 gives 5000 / 16 = 312 after integer division, and 95 gives 200 - 190 = 10.
    EXPECT_EQ(ijg::ijgScaleForQuality(50), 100);
    EXPECT_EQ(ijg::ijgScaleForQuality(10), 500);
    EXPECT_EQ(ijg::ijgScaleForQuality(16), 312);
    EXPECT_EQ(ijg::ijgScaleForQuality(95), 10);
    // At quality 50 the scale is 100 %, so the luminance table is Annex K unchanged.
    const ijg::Table q50 = ijg::ijgQualityTable(ijg::kLuminanceZigzag, 50);
    EXPECT_TRUE(std::equal(q50.begin(), q50.end(), ijg::kLuminanceZigzag.begin()));
    // Quality 100 would give 0 everywhere; values stay at 1 or more.
    ijg::Table ones{};
    ones.fill(1);
    EXPECT_EQ(ijg::ijgQualityTable(ijg::kChrominanceZigzag, 100), ones);
    // 99 at 500 % would come to 495, so the scaled value is capped at 255.
    EXPECT_EQ(ijg::scaledValue(99, 500), 255);
}

// Tables given by a quality or a scale, against the rule and the rows printed
// for them.
TEST(QuantizationData, ScaledTablesFollowTheRule)
{
    using ijg::kChrominanceZigzag;
    using ijg::kLuminanceZigzag;
    struct Case {
        const char* name;
        const unsigned char* set;
        int table;
        std::vector<unsigned char> expected;
    };
    // Luminance Annex K at 23 %, with value 53 then set to 13. The stored first table of group 4,
    // position 10 follows the scale rule at every other place.
    std::vector<unsigned char> p10t0 = asBytes(ijg::scaledAnnexKTable(kLuminanceZigzag, 23));
    p10t0[53] = 13;
    // Table 0 is the first table of a set. Two-table sets have tables 0 and 1, and three-table
    // sets also have table 2.
    const Case cases[] = {
        {"first value 2, entry 1", k02.two(2, 1), 0, asBytes(ijg::ijgQualityTable(kLuminanceZigzag, 95))},
        {"first value 2, entry 1", k02.two(2, 1), 1, asBytes(ijg::ijgQualityTable(kChrominanceZigzag, 95))},
        {"first value 2, entry 27", k02.three(2, 1), 2, asBytes(ijg::ijgQualityTable(kChrominanceZigzag, 93))},
        {"80-1", kOthers.two(80, 1), 0, asBytes(ijg::ijgQualityTable(kLuminanceZigzag, 10))},
        {"80-1", kOthers.two(80, 1), 1, asBytes(ijg::ijgQualityTable(kChrominanceZigzag, 10))},
        {"50-1", kOthers.two(50, 1), 1, asBytes(ijg::ijgQualityTable(kChrominanceZigzag, 16))},
        {"11-6", kOthers.three(11, 1), 0, asBytes(ijg::ijgQualityTable(kLuminanceZigzag, 67))},
        {"group 5 position 1", k345.two(5, 1), 0, asBytes(ijg::ijgQualityTable(kLuminanceZigzag, 85))},
        {"group 3 three-table position 2", k345.three(3, 2), 1,
         asBytes(ijg::ijgQualityTable(kChrominanceZigzag, 91))},
        {"group 3 position 22, scale 21 %", k345.two(3, 22), 1,
         run({4, 4, 4, 5, 4, 5, 10, 5, 5, 10, 21, 14, 12, 14}, 21)},
        {"group 4 position 10, scale 23 %", k345.two(4, 10), 1,
         run({4, 4, 4, 6, 5, 6, 11, 6, 6, 11, 23, 15, 13, 15}, 23)},
        {"group 4 position 10, scale 23 % but value 53", k345.two(4, 10), 0, p10t0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tableOf(c.set, c.table), c.expected) << "table " << c.table;
    }
    EXPECT_EQ(p10t0[53], 13);
}

// Only as many leading values as each case lists are compared; the rest of the 64 are not checked
// here.
TEST(QuantizationData, FilledTablesKeepTheirGivenValues)
{
    struct Case {
        const unsigned char* set;
        int table;
        std::vector<unsigned char> leading;
    };
    const Case cases[] = {
        {k02.two(2, 3), 0, {2, 2, 2, 3, 2, 3}},
        {k02.two(2, 3), 1, {3, 3, 3, 7, 4, 7}},
        {kOthers.two(43, 1), 1, {46, 48, 48, 65, 57, 65}},
        {kOthers.two(10, 9), 0, {10, 14, 15, 18, 15, 13}},
        {k345.two(5, 4), 0, {5, 3, 4, 8, 8, 8, 7, 8}},
        {k345.two(5, 4), 1, {5, 5, 5, 8, 7, 8, 7, 8}},
        {k345.three(4, 17), 1, {4, 1, 1, 2, 2, 2, 4, 2}},
    };
    for (const Case& c : cases) {
        // The head is cut to the length of the listed values, so lists of 6 and 8 values are both
        // compared whole.
        std::vector<unsigned char> head = bytes(values(c.set, c.table), static_cast<int>(c.leading.size()));
        EXPECT_EQ(head, c.leading);
    }
}

// Runs the same checks as expectWellFormedSets, written out here for the three families.
TEST(QuantizationData, EverySetIsAWellFormedSegment)
{
    for (const Family& f : {k02, k345, kOthers}) {
        for (int g = 0; g < f.count; ++g) {
            const quantsearch::SetGroup& group = f.groups[g];
            for (const quantsearch::SetRun* run : {&group.twoTable, &group.threeTable}) {
                for (int i = 0; i < run->count; ++i) {
                    SCOPED_TRACE(testing::Message() << "group " << group.firstValue << " tables "
                                                    << run->tables << " position " << i + 1);
                    const unsigned char* s = run->set(i);
                    EXPECT_EQ(s[0], 0xFF);
                    EXPECT_EQ(s[1], 0xDB);
                    // The length field counts itself but not the two marker bytes. A 134-byte
                    // two-table set therefore stores 132, and a 199-byte set stores 197.
                    EXPECT_EQ(s[2] * 256 + s[3], run->setSize() - 2);
                    // Every set in a group starts its first table with the group's first value,
                    // the value findGroup is given.
                    EXPECT_EQ(values(s, 0)[0], group.firstValue);
                    for (int t = 0; t < run->tables; ++t) {
                        // Each id byte equals its table number, so the ids run 0, 1, 2 in order
                        // and the high nibble, the precision, is 0.
                        EXPECT_EQ(s[quantsearch::tableIdOffset(t)], t);
                        // A DQT value of 0 is not allowed, so every one of the 64 values must be
                        // at least 1.
                        for (int v = 0; v < 64; ++v)
                            EXPECT_GE(values(s, t)[v], 1) << "table " << t << " value " << v;
                    }
                }
            }
        }
    }
}

TEST(QuantizationData, SetCounts)
{
    auto count = [](const Family& f, int first, bool three) {
        const quantsearch::SetGroup& g = f.group(first);
        return three ? g.threeTable.count : g.twoTable.count;
    };
    // Exact counts per group and kind. A set added to or dropped from the generated data changes
    // one of them; group 5 has no three-table sets at all.
    EXPECT_EQ(count(k02, 2, false), 26);
    EXPECT_EQ(count(k02, 2, true), 1);
    EXPECT_EQ(count(k345, 3, false), 24);
    EXPECT_EQ(count(k345, 4, false), 34);
    EXPECT_EQ(count(k345, 5, false), 17);
    EXPECT_EQ(count(k345, 3, true), 3);
    EXPECT_EQ(count(k345, 4, true), 26);
    EXPECT_EQ(count(k345, 5, true), 0);
    // The others family is checked by its group count and by totals summed over all its groups.
    EXPECT_EQ(kOthers.count, 12);
    int two = 0, three = 0;
    for (int g = 0; g < kOthers.count; ++g) {
        two += kOthers.groups[g].twoTable.count;
        three += kOthers.groups[g].threeTable.count;
    }
    EXPECT_EQ(two, 28);
    EXPECT_EQ(three, 4);
}

// Each case must return noMatchAddress, leave tableSearchFlag at 1 and leave the dqtOutput2
// sentinels in place. The cases cover a prefix of 0 or 26, a null group, and a DQT length of 66 or
// 0.
TEST(QuantizationSetSearch, OutOfRangeCallsFindNothing)
{
    const quantsearch::SetGroup* group = &k02.group(2);
    struct Case {
        const char* name;
        const quantsearch::SetGroup* group;
        int dqtLength;
        int prefixLength;
    };
    const Case cases[] = {{"prefix 0", group, 132, 0},     {"prefix 26", group, 132, 26},
                          {"no group", nullptr, 132, 25}, {"length 66", group, 66, 1},
                          {"length 0", group, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        // The flag is cleared first, so a result of 1 shows that the call set it rather than
        // leaving it alone.
        globalState.tableSearchFlag = 0;
        // Every value is 2, matching group 2's first value, so in the length cases at prefix 1
        // only the length argument can stop a match.
        const Row r = rowFrom({2}, 2);
        setRows(r, r, r);
        globalState.dqtLength = c.dqtLength;
        EXPECT_EQ(quantsearch::searchGroup(c.group, c.prefixLength), globalState.noMatchAddress());
        EXPECT_EQ(globalState.tableSearchFlag, 1);
        EXPECT_EQ(output2(), untouched(134));
    }
}
