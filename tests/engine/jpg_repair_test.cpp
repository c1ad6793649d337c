// The scanner's small services in jpg_repair: reads at an offset, the
// bad-marker list and the reset between sources.

#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "tests/engine/ScanHarness.h"
#include "tests/support/TestSupport.h"
#include "engine/jpg_repair.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace testsupport;
using scanharness::badMarkers;

namespace {

// Opens the path for binary reading and closes it on destruction only if fopen succeeded, so f is
// null when the file could not be opened.
struct OpenFile {
    explicit OpenFile(const QString& path) : f(fopen(path.toUtf8().constData(), "rb")) {}
    ~OpenFile() { if (f) fclose(f); }
    FILE* f;
};

} // namespace

TEST(ReadAt, ZeroFillsPastTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    ASSERT_TRUE(writeFile(path, Bytes().raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})));
    OpenFile file(path);
    unsigned char buffer[71];
    // Filling with 0xAA first makes a byte that ReadAt left untouched distinguishable from one it
    // set to zero.
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    // Reading 71 bytes at offset 7 of a 10-byte file finds only the bytes 8, 9 and 10, so
    // buffer[0..2] hold them and the other 68 must come back as zero.
    jpg_repair::ReadAt(file.f, 7, buffer, 71);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[2], 10);
    for (int i = 3; i < 71; ++i)
        ASSERT_EQ(buffer[i], 0) << i;

    // Offset 10 sits exactly at the end, 11 is one past it and 2^40 is far past it, so for each of
    // them the whole buffer must be zeroed.
    for (int64_t offset : {int64_t(10), int64_t(11), int64_t(1) << 40}) {
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        jpg_repair::ReadAt(file.f, offset, buffer, 71);
        for (unsigned char b : buffer)
            ASSERT_EQ(b, 0) << offset;
    }
}

TEST(ReadAt, ReadsAbove2GiBInASparseFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.bin");
    // 2^31 + 12345 lies above what a signed 32-bit offset can reach, so the read only lands here
    // if the seek uses a 64-bit offset.
    const int64_t where = (int64_t(1) << 31) + 12345;
    ASSERT_TRUE(writeFileAt(path, where, QByteArray::fromHex("ffd9")));
    OpenFile file(path);
    unsigned char buffer[4];
    jpg_repair::ReadAt(file.f, where, buffer, 4);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0xD9);
    // The file holds just the two bytes written at that offset, so the third byte comes back zero.
    EXPECT_EQ(buffer[2], 0);
}

TEST(BadMarkerList, KeepsCallOrderAndSurvivesAStaleTail)
{
    resetRunState();
    jpg_repair repair;
    // The second 40 and the descending order are both kept, so the list is appended in call order
    // with no sorting or merging of duplicates.
    for (int64_t offset : {40, 12, 40})
        repair.AppendBadMarker(globalState.badMarkerHead, globalState.badMarkerTail, offset);
    EXPECT_EQ(badMarkers(), (std::vector<int64_t>{40, 12, 40}));

    jpg_repair::ResetState();
    EXPECT_EQ(globalState.badMarkerHead, nullptr);
    // ResetState clears the head but leaves the tail with its old value.
    ASSERT_NE(globalState.badMarkerTail, nullptr); // stale, never followed
    // Because the head is null, this append starts a new list instead of writing through the old
    // tail, so the list holds only 7.
    repair.AppendBadMarker(globalState.badMarkerHead, globalState.badMarkerTail, 7);
    EXPECT_EQ(badMarkers(), (std::vector<int64_t>{7}));
    EXPECT_EQ(repair.firstBadMarker, globalState.badMarkerHead);
    resetRunState();
}

TEST(ResetState, ClearsTableMatchingButKeepsTheStreamList)
{
    resetRunState();
    GlobalState& g = globalState;
    auto* stream = new SegmentRecord;
    enginelist::append(g.streamSegmentHead, g.streamSegmentTail, stream);
    enginelist::append(g.segmentHead, g.segmentTail, new SegmentRecord);
    g.tableSearchFlag = 0;
    g.dhtSegmentCount = 2;
    g.oneTableDqtCount = 3;
    g.dqtTableIndex = 2;
    g.dhtOutputSize = 300;
    // Only the first entry of the first two fingerprint rows is cleared by the reset, so [2][0]
    // keeps 7 and [0][1] keeps 9.
    g.quantFingerprints[0][0] = 5;
    g.quantFingerprints[1][0] = 6;
    g.quantFingerprints[2][0] = 7;
    g.quantFingerprints[0][1] = 9;
    g.huffmanKeyOffsets[1] = 40;
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("x"), "x"));
    // ResetState must leave currentFile null.
    g.currentFile = fopen(dir.filePath("x").toUtf8().constData(), "rb");

    jpg_repair::ResetState();
    // tableSearchFlag is reset to 1, not 0.
    EXPECT_EQ(g.tableSearchFlag, 1);
    EXPECT_EQ(g.dhtSegmentCount, 0);
    EXPECT_EQ(g.oneTableDqtCount, 0);
    EXPECT_EQ(g.dqtTableIndex, 0);
    EXPECT_EQ(g.dhtOutputSize, 0);
    EXPECT_EQ(g.quantFingerprints[0][0], 0);
    EXPECT_EQ(g.quantFingerprints[1][0], 0);
    EXPECT_EQ(g.quantFingerprints[2][0], 7);
    EXPECT_EQ(g.quantFingerprints[0][1], 9);
    EXPECT_EQ(g.huffmanKeyOffsets[1], 0);
    EXPECT_EQ(g.segmentHead, nullptr);
    EXPECT_EQ(g.currentFile, nullptr);
    // The embedded stream list survives ResetState; only FreeStreamSegments empties it and clears
    // its cursor.
    EXPECT_EQ(g.streamSegmentHead, stream);

    jpg_repair::ResetState(); // twice in a row is harmless
    jpg_repair::FreeStreamSegments();
    EXPECT_EQ(g.streamSegmentHead, nullptr);
    EXPECT_EQ(g.streamSegmentCursor, nullptr);
    // Clearing the shared globalState again keeps these lists out of later tests.
    resetRunState();
}
