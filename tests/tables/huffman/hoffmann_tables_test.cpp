// HoffmannTables, the built-in DHT segments: well-formed, at their fixed places
// and layouts, and each one different.

#include "tests/tables/huffman/DhtSegments.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace dhttest;

namespace {

QByteArray hex(const char* text)
{
    // The spaces only group bytes for reading and are stripped before decoding.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Table layouts of every place, by length.
std::map<int, std::vector<std::string>> expectedLayouts()
{
    std::map<int, std::vector<std::string>> m;
    // Every length in the list gets the same per-place layouts, with vector index = place - 1.
    auto put = [&m](std::initializer_list<int> lengths, std::vector<std::string> places) {
        for (int length : lengths)
            m[length] = places;
    };
    put({25}, {"01", "01"});
    put({26}, {"01", "01", "01"});
    put({27}, {"00", "01", "01"});
    put({28}, std::vector<std::string>(5, "00"));
    put({29}, std::vector<std::string>(6, "00"));
    put({30}, {"01", "01"});
    put({31}, {"00", "01", "00", "00"});
    put({32, 34, 35, 37, 38, 40, 41, 43, 46, 47, 49, 50, 57, 65}, {"11"});
    put({42, 45, 48, 53, 54, 55}, {"11", "11"});
    put({51, 60, 62, 64, 82, 87, 94, 105}, {"10"});
    put({58, 61, 63, 71, 74, 75, 84}, {"10", "10"});
    put({69, 76, 79}, {"10", "10", "10"});
    put({56, 181}, {"10", "11"});
    put({70, 73, 78}, {"10", "11", "10"});
    // four lists the tables in class order; lumaFirst puts both tables of identifier 0 before
    // those of identifier 1.
    const std::string four = "00 01 10 11", lumaFirst = "00 10 01 11";
    put({152, 156, 158, 162, 163, 166, 167, 169, 173, 175, 176, 186, 188, 190, 192, 197, 206, 210,
         216, 217, 234, 252, 295, 319},
        {four});
    put({165}, {four, four});
    put({191, 202, 221, 238}, {lumaFirst});
    put({212}, {lumaFirst, lumaFirst});
    put({244, 248, 257}, {four + " 12"});
    put({239, 251, 259}, {four + " 12 13"});
    put({418}, {lumaFirst, four, four, "01 11 00 10", four, four, four});
    return m;
}

// The typical tables as libjpeg writes them when it does not optimise.
struct TypicalTables {
    DhtTable dcLuma, acLuma, dcChroma, acChroma;
};

TypicalTables typicalTables()
{
    const QByteArray jpeg = testsupport::encodeJpeg(32, 32, 75);
    std::map<int, DhtTable> byId;
    // Walks the segments that follow SOI while each starts with 0xFF, and stops at start of scan.
    // A later table with the same class byte replaces an earlier one.
    for (int i = 2; i + 4 <= jpeg.size() && uint8_t(jpeg[i]) == 0xFF;) {
        const int marker = uint8_t(jpeg[i + 1]);
        const int length = (uint8_t(jpeg[i + 2]) << 8) | uint8_t(jpeg[i + 3]);
        if (marker == 0xDA)
            break;
        if (marker == 0xC4)
            for (const DhtTable& t : splitSegment(jpeg.mid(i, length + 2)))
                byId[t.classId] = t;
        i += length + 2;
    }
    // An identifier never seen is default-constructed by operator[], which gives an empty table.
    return {byId[0x00], byId[0x10], byId[0x01], byId[0x11]};
}

DhtTable as(DhtTable t, unsigned char classId)
{
    t.classId = classId;
    return t;
}

// A code that a decoder accepts: canonical codes fit their lengths and none
// is all one bits.
bool isValidCode(const DhtTable& t)
{
    if (t.symbols.empty())
        return false;
    // Canonical codes count up within a length and shift left into the next. Reaching 2^bits - 1
    // (all ones) fails. For example, with counts[0] = 2, the second 1-bit code is 1 >= 1 and is
    // rejected.
    unsigned code = 0;
    for (int bits = 1; bits <= 16; ++bits) {
        for (int i = 0; i < t.counts[bits - 1]; ++i) {
            if (code >= (1u << bits) - 1)
                return false;
            ++code;
        }
        code <<= 1;
    }
    return true;
}

bool hasValidSymbols(const DhtTable& t)
{
    std::set<unsigned char> seen;
    for (unsigned char s : t.symbols) {
        if (!seen.insert(s).second)
            return false;
        // DC symbols are magnitude categories 0 to 11. AC symbols are 0x00, 0xF0, or a run nibble
        // over a size of 1 to 10. A repeated symbol fails too.
        const bool ok = (t.classId >> 4) == 0 ? s <= 11 : (s == 0x00 || s == 0xF0 || ((s & 15) >= 1 && (s & 15) <= 10));
        if (!ok)
            return false;
    }
    return true;
}

TEST(BuiltinDhtTables, EveryEntryIsAWellFormedSegmentWithValidCodes)
{
    for (const BuiltinDhtSegment& e : builtinDhtSegments) {
        SCOPED_TRACE(testing::Message() << "length " << e.length << " place " << int(e.place));
        const QByteArray bytes = bytesOf(e);
        EXPECT_LE(bytes.size(), 420);
        // The first four bytes are the DHT marker and the entry's own length, high byte first.
        EXPECT_EQ(bytes.left(4), QByteArray("\xFF\xC4", 2) + char(e.length >> 8) + char(e.length & 0xFF));
        const std::vector<DhtTable> tables = splitSegment(bytes);
        ASSERT_EQ(tables.size(), e.tableCount);
        for (const DhtTable& t : tables) {
            // Table class 0 or 1, destination 0 to 3.
            EXPECT_TRUE((t.classId >> 4) <= 1 && (t.classId & 15) <= 3) << int(t.classId);
            EXPECT_TRUE(isValidCode(t)) << int(t.classId);
            EXPECT_TRUE(hasValidSymbols(t)) << int(t.classId);
        }
    }
}

TEST(BuiltinDhtTables, LengthsPlacesAndLayoutsAreTheFixedOnes)
{
    std::map<int, std::vector<std::string>> layouts;
    int previousLength = 0, previousPlace = 0;
    for (const BuiltinDhtSegment& e : builtinDhtSegments) {
        // Sorted by length, places counted from 1 within a length.
        const int expectedPlace = e.length == previousLength ? previousPlace + 1 : 1;
        EXPECT_EQ(e.place, expectedPlace) << e.length;
        EXPECT_GE(e.length, previousLength);
        previousLength = e.length;
        previousPlace = e.place;
        layouts[e.length].push_back(layoutOf(splitSegment(bytesOf(e))));
    }
    EXPECT_EQ(layouts, expectedLayouts());
    EXPECT_EQ(builtinDhtSegments.size(), 140u);
    // 140 entries over 87 distinct lengths.
    EXPECT_EQ(layouts.size(), 87u);
}

TEST(BuiltinDhtTables, CompareWidthsFollowTheLength)
{
    const std::map<int, int> special = {{25, 27}, {26, 28}, {27, 29}, {28, 29}, {29, 29}, {30, 25},
                                        {31, 24}, {32, 25}, {181, 24}, {212, 24}};
    for (const BuiltinDhtSegment& e : builtinDhtSegments) {
        const auto it = special.find(e.length);
        // Lengths not listed compare 21 bytes: marker, length, class byte and the 16 counts.
        EXPECT_EQ(e.compareWidth, it == special.end() ? 21 : it->second) << e.length;
    }
}

TEST(BuiltinDhtTables, TypicalTablesAreCarriedByteForByte)
{
    const TypicalTables k = typicalTables();
    // These sizes confirm the encoder wrote its unoptimised tables before they are compared.
    ASSERT_EQ(k.dcLuma.symbols.size(), 12u);
    ASSERT_EQ(k.acLuma.symbols.size(), 162u);
    const struct {
        int length, place;
        std::vector<DhtTable> tables;
    } cases[] = {
        {418, 1, {k.dcLuma, k.acLuma, k.dcChroma, k.acChroma}},
        {418, 4, {k.dcChroma, k.acChroma, k.dcLuma, k.acLuma}},
        {418, 6, {k.dcLuma, k.dcChroma, k.acLuma, k.acChroma}},
        {31, 1, {k.dcLuma}},
        {31, 2, {k.dcChroma}},
        {181, 1, {k.acLuma}},
        {181, 2, {k.acChroma}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bytesOf(*findEntry(c.length, c.place)), segmentOf(c.tables)) << c.length << "/" << c.place;

    EXPECT_TRUE(bytesOf(*findEntry(418, 1)).startsWith(hex("FFC401A200 00010501010101010100000000000000")));
    // 4 header bytes, the class byte, 16 counts and 12 symbols make 33: one table alone.
    EXPECT_EQ(bytesOf(*findEntry(31, 1)).size(), 33);

    // No other entry holds one of the typical tables whole.
    std::set<std::pair<int, int>> typicalEntries;
    for (const auto& c : cases)
        typicalEntries.insert({c.length, c.place});
    for (const BuiltinDhtSegment& e : builtinDhtSegments) {
        if (typicalEntries.count({e.length, e.place}))
            continue;
        for (const DhtTable& t : splitSegment(bytesOf(e)))
            for (const DhtTable* typical : {&k.dcLuma, &k.acLuma, &k.dcChroma, &k.acChroma})
                EXPECT_FALSE(t == *typical) << e.length << "/" << int(e.place);
    }
}

TEST(BuiltinDhtTables, TellingRowsAreAsFixed)
{
    const struct {
        int length, place;
        const char* bytes;
    } whole[] = {
        {25, 1, "FFC40019 01 00030101010000000000000000000000 010203040005"},
        {25, 2, "FFC40019 01 01010101010100000000000000000000 000102030405"},
        {29, 1, "FFC4001D 00 00020301010101010000000000000000 04050203060701000809"},
        {30, 1, "FFC4001E 01 00010501010101010000000000000000 030001020405060708090A"},
    };
    for (const auto& c : whole)
        EXPECT_EQ(bytesOf(*findEntry(c.length, c.place)), hex(c.bytes)) << c.length << "/" << c.place;

    const QByteArray head212 = hex("FFC400D4 00 0000060301010100 0000000000000000");
    // Both places share the first 21 bytes and differ first at byte 23, the last byte of their
    // compare width of 24.
    EXPECT_EQ(bytesOf(*findEntry(212, 1)).left(24), head212 + hex("000102"));
    EXPECT_EQ(bytesOf(*findEntry(212, 2)).left(24), head212 + hex("000104"));

    const std::vector<DhtTable> second418 = splitSegment(bytesOf(*findEntry(418, 2)));
    ASSERT_EQ(layoutOf(second418), "00 01 10 11");
    // The rows sum to 12, 12, 162 and 162 symbols. With the 4 header bytes and four 17-byte table
    // heads that makes 420, the length 418 plus the marker.
    const std::vector<std::vector<int>> counts = {
        {0, 0, 6, 2, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 6, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 2, 1, 3, 4, 1, 3, 3, 2, 3, 3, 3, 2, 6, 9, 117},
        {0, 2, 1, 3, 2, 4, 4, 3, 5, 4, 4, 4, 6, 6, 5, 109},
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<int>(second418[i].counts.begin(), second418[i].counts.end()), counts[i]) << i;
    EXPECT_EQ(second418[0].symbols, (std::vector<unsigned char>{7, 8, 6, 5, 4, 9, 3, 10, 2, 1, 0, 11}));

    // Luminance DC counts with other symbol orders, shared by two entries.
    const TypicalTables k = typicalTables();
    // These keep the typical luminance DC counts and change only the symbol order; the second
    // table reuses them under class byte 01.
    DhtTable oddLuma = k.dcLuma, oddChroma = as(k.dcLuma, 0x01);
    oddLuma.symbols = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    oddChroma.symbols = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The first two tables match the reordered ones, while the AC tables are not the typical ones.
    for (const auto& [length, place] : {std::pair{418, 7}, std::pair{319, 1}}) {
        const std::vector<DhtTable> tables = splitSegment(bytesOf(*findEntry(length, place)));
        EXPECT_EQ(tables[0].bytes(), oddLuma.bytes()) << length;
        EXPECT_EQ(tables[1].bytes(), oddChroma.bytes()) << length;
        EXPECT_FALSE(tables[2] == k.acLuma || tables[3] == k.acChroma) << length;
    }

    std::vector<size_t> sizes239;
    for (const DhtTable& t : splitSegment(bytesOf(*findEntry(239, 1))))
        sizes239.push_back(t.symbols.size());
    // 135 symbols plus six 17-byte table heads plus the 4-byte header give 241, the length 239
    // plus the marker.
    EXPECT_EQ(sizes239, (std::vector<size_t>{9, 7, 33, 52, 10, 24}));
}

TEST(BuiltinDhtTables, NoTwoEntriesAreEqual)
{
    std::set<QByteArray> seen;
    // Whole segment bytes, header included; a duplicate makes insert report false.
    for (const BuiltinDhtSegment& e : builtinDhtSegments)
        EXPECT_TRUE(seen.insert(bytesOf(e)).second) << e.length << "/" << int(e.place);
}

} // namespace
