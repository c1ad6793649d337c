// Hoffmann: which built-in DHT segment a file's DHT segment gets, by length,
// compared width and mode.

#include "tests/tables/huffman/DhtSegments.h"
#include "tables/huffman/Hoffmann.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace dhttest;

namespace {

// Entries that agree with a lower place in every byte compared outside
// four-table mode, and so give way to it there.
const std::map<std::pair<int, int>, int> kGivesWayTo = {
    {{418, 5}, 2}, {{418, 6}, 1}, {{418, 7}, 1}, {{165, 2}, 1}};

class HoffmannTest : public testing::Test {
protected:
    void SetUp() override
    {
        // MatchTables reads and writes globalState, so each test starts from zeroed counts, keys,
        // offsets and output buffer.
        globalState.dhtSegmentCount = 0;
        globalState.dhtOutputSize = 0;
        std::memset(globalState.huffmanKeys, 0, sizeof globalState.huffmanKeys);
        std::memset(globalState.huffmanKeyOffsets, 0, sizeof globalState.huffmanKeyOffsets);
        std::memset(globalState.dhtOutput, 0, sizeof globalState.dhtOutput);
    }

    // Offers a segment as the rebuild does: its head, and in four-table mode
    // its keys.
    const unsigned char* offer(const QByteArray& segment, int dhtSegmentCount)
    {
        // Count 1 is the only mode in which keys are derived here. Other counts leave the keys as
        // SetUp or the test left them.
        globalState.dhtSegmentCount = dhtSegmentCount;
        if (dhtSegmentCount == 1)
            deriveKeys(segment);
        const auto head = headOf(segment);
        // The length comes from the segment's own header bytes, so changing them changes what is
        // offered.
        const int length = (uint8_t(segment[2]) << 8) | uint8_t(segment[3]);
        return Hoffmann().MatchTables(head.data(), uint16_t(length));
    }

    static QByteArray output()
    {
        return QByteArray(reinterpret_cast<const char*>(globalState.dhtOutput), globalState.dhtOutputSize);
    }

    static void expectChosen(const unsigned char* result, const BuiltinDhtSegment& entry)
    {
        // A hit returns the output buffer itself, which holds a copy of the whole chosen segment.
        EXPECT_EQ(result, globalState.dhtOutput);
        EXPECT_EQ(globalState.dhtOutputSize, entry.length + 2);
        EXPECT_EQ(output(), bytesOf(entry));
    }

    static void expectNoMatch(const unsigned char* result)
    {
        // A miss returns the sentinel from noMatchAddress and clears the output size.
        EXPECT_EQ(result, globalState.noMatchAddress());
        EXPECT_EQ(globalState.dhtOutputSize, 0);
    }
};

TEST_F(HoffmannTest, EveryEntryOfferedWithItsOwnBytesSelectsItself)
{
    for (int dhtSegmentCount : {0, 1, 2}) {
        for (const BuiltinDhtSegment& e : builtinDhtSegments) {
            SCOPED_TRACE(testing::Message() << "count " << dhtSegmentCount << ", length " << e.length
                                            << " place " << int(e.place));
            const auto givesWay = kGivesWayTo.find({e.length, e.place});
            // Outside count 1, the four listed entries lose to their lower place, which agrees in
            // every compared byte; in count 1 their keys tell them apart.
            const int expectedPlace = dhtSegmentCount != 1 && givesWay != kGivesWayTo.end() ? givesWay->second
                                                                                             : e.place;
            expectChosen(offer(bytesOf(e), dhtSegmentCount), *findEntry(e.length, expectedPlace));
        }
    }
}

TEST_F(HoffmannTest, TypicalTablesOf418InBothOrdersAndModes)
{
    const QByteArray lumaFirst = bytesOf(*findEntry(418, 1));
    const std::vector<DhtTable> t = splitSegment(lumaFirst);
    // Reordered to luma DC, chroma DC, luma AC, chroma AC, the layout of place 6.
    const QByteArray classOrder = segmentOf({t[0], t[2], t[1], t[3]});
    ASSERT_EQ(layoutOf(splitSegment(classOrder)), "00 01 10 11");

    const struct {
        QByteArray offered;
        int dhtSegmentCount, expectedPlace;
    } cases[] = {
        {lumaFirst, 0, 1}, {lumaFirst, 1, 1}, {classOrder, 0, 1}, {classOrder, 2, 1}, {classOrder, 1, 6},
    };
    // With count 1 the keys pick place 6. Otherwise place 6 gives way to place 1, so every other
    // case lands on 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.dhtSegmentCount << ", place " << c.expectedPlace);
        expectChosen(offer(c.offered, c.dhtSegmentCount), *findEntry(418, c.expectedPlace));
        EXPECT_TRUE(output().startsWith(QByteArray::fromHex("FFC401A200")));
    }
}

TEST_F(HoffmannTest, ComparedWidthDecidesWhichBytesMatter)
{
    // A change in the last compared byte rejects the entry; a change in the
    // first byte past the width, where the head still holds one, does not.
    const struct {
        int length, place, width;
    } cases[] = {
        {25, 1, 27}, {25, 2, 27}, {26, 1, 28}, {27, 1, 29}, {28, 1, 29}, {29, 1, 29}, {30, 1, 25},
        {31, 1, 24}, {32, 1, 25}, {181, 1, 24}, {181, 2, 24}, {212, 1, 24}, {212, 2, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " place " << c.place);
        const BuiltinDhtSegment& entry = *findEntry(c.length, c.place);
        QByteArray lastCompared = bytesOf(entry);
        // Inverting the byte guarantees a difference, whatever its value.
        lastCompared[c.width - 1] = char(~uint8_t(lastCompared[c.width - 1]));
        expectNoMatch(offer(lastCompared, 0));

        // A byte past the width is tested only while the head still holds it (29 bytes at most)
        // and it lies inside the segment. For example, length 25 has width 27 = length + 2, so
        // that step is skipped.
        if (c.width < 29 && c.width < entry.length + 2) {
            QByteArray pastWidth = bytesOf(entry);
            pastWidth[c.width] = char(~uint8_t(pastWidth[c.width]));
            expectChosen(offer(pastWidth, 0), entry);
        }
    }
}

TEST_F(HoffmannTest, FourTableModeComparesTwentyOneBytesAndTheKeys)
{
    // Length 212 outside four-table mode needs byte 23; in four-table mode the
    // keys take its place.
    const BuiltinDhtSegment& entry212 = *findEntry(212, 1);
    QByteArray changedSymbol = bytesOf(entry212);
    // Byte 23 is the third symbol of the first table. Count 1 compares only 21 bytes plus keys
    // taken from later tables, so the entry still matches.
    changedSymbol[23] = char(0x0B);
    expectChosen(offer(changedSymbol, 1), entry212);

    // A key that differs rejects the candidate.
    const BuiltinDhtSegment& entry152 = *findEntry(152, 1);
    offer(bytesOf(entry152), 1);
    // After the true keys are derived, this flips the last count byte of the fourth table's key.
    globalState.huffmanKeys[2][16] ^= 1;
    expectNoMatch(Hoffmann().MatchTables(headOf(bytesOf(entry152)).data(), 152));

    // Offsets whose keys would not lie inside the candidate are differences.
    for (int badOffset : {-1, 152 + 2 - 16, 400, 1 << 20}) {
        deriveKeys(bytesOf(entry152));
        globalState.huffmanKeyOffsets[1] = badOffset;
        expectNoMatch(Hoffmann().MatchTables(headOf(bytesOf(entry152)).data(), 152));
    }
}

TEST_F(HoffmannTest, KeysAreNotReadOutsideFourTableModeNorForOneTableEntries)
{
    auto spoilKeys = [] {
        std::memset(globalState.huffmanKeys, 0xEE, sizeof globalState.huffmanKeys);
        for (int& offset : globalState.huffmanKeyOffsets)
            offset = 100000;
    };
    const BuiltinDhtSegment& second165 = *findEntry(165, 2);
    // Spoiled keys with count 2 still select place 1 of 165, so the keys go unread there.
    globalState.dhtSegmentCount = 2;
    spoilKeys();
    expectChosen(Hoffmann().MatchTables(headOf(bytesOf(second165)).data(), 165), *findEntry(165, 1));

    const BuiltinDhtSegment& entry29 = *findEntry(29, 3);
    // Length 29 entries hold one table, so count 1 still ignores the spoiled keys.
    globalState.dhtSegmentCount = 1;
    spoilKeys();
    expectChosen(Hoffmann().MatchTables(headOf(bytesOf(entry29)).data(), 29), entry29);
}

TEST_F(HoffmannTest, LengthsWithoutEntriesMatchNothing)
{
    for (int length : {0, 24, 100, 194, 195, 419, 500, 65535}) {
        SCOPED_TRACE(length);
        // A head that otherwise agrees with the first entry of length 418.
        auto head = headOf(bytesOf(*findEntry(418, 1)));
        head[2] = uint8_t(length >> 8);
        head[3] = uint8_t(length & 0xFF);
        // A leftover size shows that a miss resets it to 0.
        globalState.dhtOutputSize = 123;
        expectNoMatch(Hoffmann().MatchTables(head.data(), uint16_t(length)));
    }
}

TEST_F(HoffmannTest, MissAfterHitLeavesTheSizeZeroAndTheBufferAsItWas)
{
    const QByteArray hit = bytesOf(*findEntry(63, 2));
    offer(hit, 0);
    ASSERT_EQ(globalState.dhtOutputSize, hit.size());

    QByteArray miss = hit;
    // Byte 20 is the first table's last count, inside every compare width.
    miss[20] = char(~uint8_t(miss[20]));
    expectNoMatch(offer(miss, 0));
    // The miss leaves the earlier hit's bytes in the buffer, and the byte past them is still the
    // zero from SetUp.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(globalState.dhtOutput), hit.size()), hit);
    EXPECT_EQ(globalState.dhtOutput[hit.size()], 0);
}

} // namespace
