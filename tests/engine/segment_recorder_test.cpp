// jpg_repair::RecordSegment and RecordStreamSegment: one kept marker becomes
// one record, with its embedded streams, its table bookkeeping and its length.

#include "engine/RunState.h"
#include "tests/engine/ScanHarness.h"

#include <gtest/gtest.h>


using namespace testsupport;
using namespace scanharness;

namespace {

class Recorder : public ::testing::Test {
protected:
    // The run state is global, so it is reset on both sides of each test to keep records and
    // counts from crossing tests.
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }

    // Records the marker at offset of the open file, as a scanner would:
    // the block is the head read at that offset.
    const SegmentRecord* record(const QByteArray& file, int64_t offset, bool streamList = false)
    {
        // A 71-byte head copied from offset; bytes past the file's end stay zero.
        unsigned char block[71] = {};
        for (int i = 0; i < 71 && offset + i < file.size(); ++i)
            block[i] = uchar(file[int(offset + i)]);
        GlobalState& g = globalState;
        if (streamList) {
            repair.RecordStreamSegment(g.streamSegmentHead, g.streamSegmentTail, block, offset);
            // Returns the newest record of the chosen list, or nullptr when that list is still
            // empty.
            return g.streamSegmentHead ? g.streamSegmentTail : nullptr;
        }
        repair.RecordSegment(g.segmentHead, g.segmentTail, block, offset);
        return g.segmentHead ? g.segmentTail : nullptr;
    }

    jpg_repair repair;
};

// FF D8, FF code with the given length field, a little body, FF D9.
QByteArray thumbnail(int code, int length)
{
    // 28 bytes: SOI, a marker and its two length bytes, 20 bytes of 0x11, then EOI. The length
    // field only decides whether the follower is accepted, and it does not match the body.
    return Bytes().marker(0xD8).raw({0xFF, code, length >> 8, length & 0xFF}).fill(0x11, 20).marker(0xD9);
}

QByteArray app1Holding(const QByteArray& payload)
{
    // An APP1 segment whose body starts with the 6-byte Exif header, followed directly by payload.
    return Bytes().segment(0xE1, QByteArray("Exif\0\0", 6) + payload);
}

// A small image: SOI, the given APP1 payload (if any), tables, scan data
// without FF, EOI.
QByteArray image(const QByteArray& app1Payload = {})
{
    Bytes b;
    b.marker(0xD8);
    if (!app1Payload.isEmpty())
        b.raw(app1Holding(app1Payload));
    minimalHeader(b).fill(0x42, 30).marker(0xD9);
    return b;
}

} // namespace

TEST_F(Recorder, App1ThumbnailFillsEntryZero)
{
    const QByteArray thumb = Bytes().marker(0xD8).raw({0xFF, 0xDB, 0x00, 0x84}).fill(1, 20).marker(0xD9);
    const QByteArray file = Bytes().marker(0xD8).raw(app1Holding(thumb)).marker(0xD9);
    OpenBytes open(file);
    const SegmentRecord* r = record(file, 2);
    ASSERT_NE(r, nullptr);
    // 12 = SOI (2) + FF E1 and its length (4) + the Exif header (6).
    const int64_t start = 2 + 4 + 6;
    EXPECT_EQ(r->marker[1], 0xE1);
    // The stored offset is that of the length field, two past the marker at 2, and the stored
    // length is the length field's value.
    EXPECT_EQ(r->offset, 4);
    EXPECT_EQ(r->length, 2 + 6 + thumb.size());
    ASSERT_EQ(r->streamStart.size(), 1u);
    EXPECT_EQ(r->startAt(0), start);
    EXPECT_EQ(r->lengthAt(0), thumb.size());
    // The thumbnail holds SOI, DQT and EOI, but the count is 2; the APP2 and APP13 tests below
    // also count only SOI and EOI.
    EXPECT_EQ(r->app1Markers, 2);
    // The recorded marker is APP1, not an SOI, so the record does not itself begin a stream.
    EXPECT_EQ(r->beginsStream, 0);
    EXPECT_EQ(globalState.embeddedJpegFound, 1);
}

// Inside APP segments the marker behind FF D8 must look like a thumbnail's
// header; behind a further SOI any stream-start follower will do.
TEST_F(Recorder, FollowerRulesOfSegmentAndFileSearches)
{
    struct Case {
        int code;
        int length;
        bool inAppSegment;
        bool behindSecondSoi;
    };
    // Each code's highest accepted length inside APP segments is the first of its pair: DB accepts
    // 197 and refuses 198, and E1 and EE accept 0xFFFF. Behind a second SOI every listed follower
    // is accepted except FE and C2.
    const Case cases[] = {
        {0xDB, 0x84, true, true}, {0xDB, 197, true, true}, {0xDB, 198, false, true},
        {0xC4, 418, true, true}, {0xC4, 419, false, true}, {0xE0, 16, true, true}, {0xE0, 17, false, true},
        {0xC0, 17, true, true}, {0xC0, 18, false, true}, {0xDA, 12, true, true}, {0xDA, 13, false, true},
        {0xED, 12, true, true}, {0xED, 13, false, true}, {0xE1, 0xFFFF, true, true}, {0xE2, 5000, true, true},
        {0xEE, 0xFFFF, true, true}, {0xE3, 2, false, true}, {0xFE, 2, false, false}, {0xC2, 12, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " " << std::dec << c.length);
        const QByteArray thumb = thumbnail(c.code, c.length);
        {
            resetRunState();
            const QByteArray file = Bytes().marker(0xD8).raw(app1Holding(thumb)).marker(0xD9);
            OpenBytes open(file);
            const SegmentRecord* r = record(file, 2);
            EXPECT_EQ(r->app1Markers, c.inAppSegment ? 2 : 0);
            EXPECT_EQ(r->streamStart.size(), c.inAppSegment ? 1u : 0u);
        }
        {
            resetRunState();
            // Here the record sits on the thumbnail's own FF D8 at offset 4, which then counts its
            // SOI and EOI and starts entry 0 at 4.
            const QByteArray file = Bytes().fill(0x00, 4).raw(thumb);
            OpenBytes open(file);
            repair.secondSoiSeen = 1;
            const SegmentRecord* r = record(file, 4);
            EXPECT_EQ(r->soiMarkers, c.behindSecondSoi ? 2 : 0);
            EXPECT_EQ(r->beginsStream, c.behindSecondSoi ? 1 : 0);
            EXPECT_EQ(r->startAt(0), c.behindSecondSoi ? 4 : 0);
            // The next marker's two bytes, FF and its code, reach past this
            // small file's end.
            EXPECT_EQ(r->length, 0);
        }
    }
}

TEST_F(Recorder, TwoThumbnailsInAnApp2SegmentAndAnSoiInsideAnOpenOne)
{
    // The first stream's APP1 length reaches past its inner FF D8. That inner SOI is not counted
    // and does not end or split the stream, which runs to its own FF D9.
    const QByteArray first = Bytes().marker(0xD8).raw({0xFF, 0xE1, 0x10, 0x00}).marker(0xD8).fill(7, 5).marker(0xD9);
    const QByteArray second = thumbnail(0xDB, 0x84);
    const QByteArray file = Bytes().marker(0xD8).segment(0xE2, QByteArray("MPF\0", 4) + first + second).marker(0xD9);
    OpenBytes open(file);
    const SegmentRecord* r = record(file, 2);
    // 10 = SOI (2) + FF E2 and its length (4) + "MPF\0" (4).
    const int64_t firstAt = 2 + 4 + 4;
    ASSERT_EQ(r->streamStart.size(), 2u);
    EXPECT_EQ(r->startAt(0), firstAt);
    EXPECT_EQ(r->lengthAt(0), first.size());
    EXPECT_EQ(r->startAt(1), firstAt + first.size());
    EXPECT_EQ(r->lengthAt(1), second.size());
    // Four markers: the SOI and EOI of each of the two streams, without the inner SOI.
    EXPECT_EQ(r->app2Markers, 4);
    // An index past the recorded entries reads as 0.
    EXPECT_EQ(r->startAt(2), 0);
}

// The thumbnail's FF D9 lies in the two bytes right after the segment.
TEST_F(Recorder, OnlyApp13ReachesTwoBytesPastItsSegment)
{
    // A thumbnail with no EOI of its own; the outer file's FF D9 follows right after the segment.
    const QByteArray open13 = Bytes().marker(0xD8).raw({0xFF, 0xDB, 0x00, 0x84}).fill(3, 6);
    for (int code : {0xED, 0xE1, 0xE2}) {
        SCOPED_TRACE(code);
        resetRunState();
        const QByteArray file = Bytes().marker(0xD8).segment(code, QByteArray("8BIM", 4) + open13).marker(0xD9).fill(0, 4);
        OpenBytes open(file);
        const SegmentRecord* r = record(file, 2);
        const uint16_t markers = code == 0xED ? r->app13Markers : code == 0xE1 ? r->app1Markers : r->app2Markers;
        ASSERT_EQ(r->streamStart.size(), 1u);
        if (code == 0xED) {
            EXPECT_EQ(markers, 2);
            // Only under APP13 is that outer FF D9 taken as the stream's end, so the length is
            // open13 plus 2, and the embedded JPEG is reported.
            EXPECT_EQ(r->lengthAt(0), open13.size() + 2);
            EXPECT_EQ(globalState.embeddedJpegFound, 1);
        } else {
            EXPECT_EQ(markers, 1);
            // Under APP1 and APP2 only the SOI is counted, the length stays 0, and no embedded
            // JPEG is reported.
            EXPECT_EQ(r->lengthAt(0), 0);
            EXPECT_EQ(globalState.embeddedJpegFound, 0);
        }
    }
}

TEST_F(Recorder, RunStateGatesOnlyANonEmptyMainList)
{
    // A one-table DQT: a table byte of 0 and 64 values of 9, which gives a length field of 67.
    const QByteArray dqt = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(9, 64));
    const QByteArray file = Bytes().raw(dqt).raw(dqt);
    runstate::idle(); // no pass running
    OpenBytes open(file);
    // The first record reaches the empty main list even with no pass running.
    record(file, 0);
    ASSERT_NE(globalState.segmentHead, nullptr);
    EXPECT_EQ(globalState.oneTableDqtCount, 1);
    EXPECT_EQ(repair.firstSegment, globalState.segmentHead);

    // Zeroed so that any fingerprint update by the next, refused record would show as 9.
    globalState.quantFingerprints[0][0] = 0;
    record(file, dqt.size());
    // With a non-empty list and no pass running, the second record is refused: the list, the count
    // and the fingerprint stay as they were, and newSegment stays null.
    EXPECT_EQ(recordsOf(globalState.segmentHead).size(), 1u);
    EXPECT_EQ(globalState.oneTableDqtCount, 1);
    EXPECT_EQ(globalState.quantFingerprints[0][0], 0);
    EXPECT_EQ(repair.newSegment, nullptr);

    // The stream list takes both records with no pass running.
    record(file, 0, true);
    record(file, dqt.size(), true);
    EXPECT_EQ(recordsOf(globalState.streamSegmentHead).size(), 2u);
    EXPECT_EQ(repair.prevStreamSegment, globalState.streamSegmentHead);
    EXPECT_EQ(repair.newStreamSegment, globalState.streamSegmentTail);
}

TEST_F(Recorder, LengthReachingTheEndIsStoredAsZero)
{
    const int size = 40;
    // The file is 40 bytes and the marker sits at 2, so a length of 38 ends exactly at the end of
    // the file. 38 and 0xFFFF are stored as 0, while 37, 0 and 1 are kept.
    for (int length : {size - 2, size - 3, 0xFFFF, 0, 1}) {
        SCOPED_TRACE(length);
        resetRunState();
        QByteArray file = Bytes().marker(0xD8).segmentWithLength(0xFE, length, repeated(0x20, size - 6));
        OpenBytes open(file);
        const SegmentRecord* r = record(file, 2);
        EXPECT_EQ(r->length, length < size - 2 ? length : 0);
        EXPECT_EQ(r->offset, 4);
    }
}

TEST_F(Recorder, QuantizationFingerprintsAndOneTableCount)
{
    struct Case {
        std::vector<int> lengths;
        int oneTableCount;
        // For each slot: {segment index, table index} whose values it holds,
        // or {-1, -1} when it stays empty.
        std::vector<std::pair<int, int>> holders;
    };
    // Only lengths of the form 2 + 65n fill slots: each table fills the next slot, and a later
    // segment starts again at slot 0 and overwrites it. Only 67-byte segments count as one-table;
    // 262, 131 and 66 fill nothing.
    const Case cases[] = {
        {{67, 67, 67, 67}, 4, {{0, 0}, {1, 0}, {2, 0}}},
        {{67, 132}, 1, {{1, 0}, {1, 1}, {-1, -1}}},
        {{197}, 0, {{0, 0}, {0, 1}, {0, 2}}},
        {{132, 67}, 1, {{1, 0}, {0, 1}, {-1, -1}}},
        {{262, 131, 66}, 0, {{-1, -1}, {-1, -1}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengths.size());
        resetRunState();
        Bytes b;
        std::vector<int64_t> at;
        for (size_t s = 0; s < c.lengths.size(); ++s) {
            at.push_back(b.size());
            QByteArray payload;
            for (int j = 0; j < c.lengths[s] - 2; ++j)
                payload.append(char(j % 65 == 0 ? j / 65 : 1 + s * 50 + j / 65 * 10 + j % 65 % 9));
            b.segmentWithLength(0xDB, c.lengths[s], payload);
        }
        b.fill(0, 200);
        const QByteArray file = b;
        OpenBytes open(file);
        for (int64_t offset : at)
            record(file, offset);
        EXPECT_EQ(globalState.oneTableDqtCount, c.oneTableCount);
        for (int slot = 0; slot < 3; ++slot) {
            const auto [segment, table] = c.holders[size_t(slot)];
            const QByteArray held(reinterpret_cast<const char*>(globalState.quantFingerprints[slot]), 25);
            if (segment < 0)
                EXPECT_EQ(held, repeated(0, 25)) << slot;
            else
                EXPECT_EQ(held, file.mid(int(at[size_t(segment)]) + 5 + 65 * table, 25)) << slot;
        }
    }
}

TEST_F(Recorder, FrameSelectorAndHuffmanCount)
{
    const QByteArray file = Bytes()
                                .segment(0xC0, QByteArray::fromHex("080010001003011100021101031101"))
                                .segment(0xC2, QByteArray::fromHex("080010001003011100021101031102"))
                                .segment(0xC4, repeated(0, 17))
                                .fill(0, 30);
    OpenBytes open(file);
    record(file, 0);
    EXPECT_EQ(globalState.sofTableSelector3, 1);
    // Each frame segment is 19 bytes long, so the second frame sits at 19 and the DHT at 38. The
    // final byte of each frame, 01 then 02, becomes the selector.
    record(file, 19);
    EXPECT_EQ(globalState.sofTableSelector3, 2);
    repair.dhtSeen = 0;
    // Without dhtSeen the DHT is still recorded but not counted; the marker list C0 C2 C4 C4 shows
    // that both DHT records were kept.
    record(file, 38);
    EXPECT_EQ(globalState.dhtSegmentCount, 0);
    repair.dhtSeen = 1;
    record(file, 38);
    EXPECT_EQ(globalState.dhtSegmentCount, 1);
    EXPECT_EQ(markersOf(globalState.segmentHead), "C0 C2 C4 C4");
}

TEST_F(Recorder, FrameSelectorComesFromTheFramesOwnComponents)
{
    // Frames of fewer than three components give their highest selector,
    // never a byte of the segment behind them (here a DHT whose count for
    // one-bit codes is 1, as optimized tables have it).
    const struct {
        const char* frame;
        int selector;
    } cases[] = {
        {"080010001001011101", 1},                     // grayscale, selector 1
        {"080010001001011100", 0},                     // grayscale, selector 0
        {"080010001002011100021101", 1},               // two components, selectors 0 and 1
        {"080010001004011100021101031102041100", 2},   // four: the third's
        {"080010001000", 0xFF},                        // no components: no rule applies
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        resetRunState();
        const QByteArray file = Bytes()
                                    .segment(0xC0, QByteArray::fromHex(c.frame))
                                    .segment(0xC4, QByteArray::fromHex("0001") + repeated(0x07, 16))
                                    .fill(0, 30);
        OpenBytes open(file);
        record(file, 0);
        EXPECT_EQ(globalState.sofTableSelector3, c.selector);
    }
}

TEST_F(Recorder, StartOfImageKindFollowsMultiStreamThenSecondSoi)
{
    // Image with an EXIF thumbnail, then a second image.
    const QByteArray thumb = thumbnail(0xDB, 0x84);
    const QByteArray first = image(thumb);
    const QByteArray second = image();
    // Padded so that FF E1, taken as a length, stays below the bytes left.
    const QByteArray file = first + second + repeated(0, 0x10000);
    // 12 = SOI (2) + FF E1 and its length (4) + the Exif header (6).
    const int64_t thumbAt = 2 + 4 + 6;

    struct Case {
        int multiStream;
        int secondSoi;
        bool streamList;
        std::vector<std::pair<int64_t, int64_t>> streams;
    };
    const Case cases[] = {
        {0, 0, false, {}}, // plain start-of-image record
        // whole-file search: each image hops over its own APP1 segment to
        // its own FF D9; the second image follows as entry 1
        {0, 1, false, {{0, first.size()}, {first.size(), second.size()}}},
        // first-stream search hops over the APP1 segment to the own FF D9
        {1, 0, false, {{0, first.size()}}},
        {1, 1, false, {{0, first.size()}}},
        // the embedded-stream list's search does not hop
        {1, 0, true, {{0, thumbAt + thumb.size()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiStream << c.secondSoi << c.streamList);
        resetRunState();
        OpenBytes open(file);
        globalState.multiStreamFile = c.multiStream;
        repair.secondSoiSeen = c.secondSoi;
        const SegmentRecord* r = record(file, 0, c.streamList);
        ASSERT_EQ(r->streamStart.size(), c.streams.size());
        for (size_t k = 0; k < c.streams.size(); ++k) {
            EXPECT_EQ(r->streamStart[k], c.streams[k].first);
            EXPECT_EQ(r->streamLength[k], c.streams[k].second);
        }
        // Two markers per stream, its SOI and its EOI.
        EXPECT_EQ(r->soiMarkers, 2 * c.streams.size());
        EXPECT_EQ(r->beginsStream, c.streams.empty() ? 0 : 1);
        // The two bytes after FF D8 are FF E1, which are read as the length 0xFFE1 whenever a
        // stream is found.
        EXPECT_EQ(r->length, c.streams.empty() ? 0 : 0xFFE1);
    }
}

TEST_F(Recorder, FullTablesStopTheSearchWithConsistentCounts)
{
    // 1100 complete 6-byte streams, more than the table can hold.
    QByteArray tiny;
    for (int i = 0; i < 1100; ++i)
        tiny += bytesOf({0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xD9});
    {
        const QByteArray file = Bytes().marker(0xD8).segment(0xE1, tiny).marker(0xD9);
        OpenBytes open(file);
        const SegmentRecord* r = record(file, 2);
        EXPECT_EQ(r->streamStart.size(), size_t(SegmentRecord::kMaxStreams));
        EXPECT_EQ(r->app1Markers, 2 * SegmentRecord::kMaxStreams);
        // The APP1 body starts at 6, after SOI (2) and FF E1 with its length (4), and each stream
        // takes 6 bytes, so entry 1023 begins at 6 + 6*1023.
        EXPECT_EQ(r->startAt(1023), 6 + 6 * 1023);
        EXPECT_EQ(r->lengthAt(1023), 6);
    }
    {
        resetRunState();
        OpenBytes open(tiny);
        repair.secondSoiSeen = 1;
        // The same bytes searched as a whole file behind a second SOI also fill the table exactly,
        // with starts and lengths of equal size.
        const SegmentRecord* r = record(tiny, 0);
        EXPECT_EQ(r->streamStart.size(), size_t(SegmentRecord::kMaxStreams));
        EXPECT_EQ(r->streamLength.size(), size_t(SegmentRecord::kMaxStreams));
        EXPECT_EQ(r->soiMarkers, 2 * SegmentRecord::kMaxStreams);
    }
}

TEST_F(Recorder, StreamsAbove2GiBKeepTheirFullOffsets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.jpg");
    // 2^31 + 1000: every offset lies past the range of a signed 32-bit value.
    const int64_t base = (int64_t(1) << 31) + 1000;
    const QByteArray thumb = thumbnail(0xDB, 0x84);
    const QByteArray tail = Bytes().raw(thumb).raw(app1Holding(thumb)).marker(0xD9);
    // The tail is written at base, so the bytes before it read as zeros.
    ASSERT_TRUE(writeFileAt(path, base, tail));
    FILE* f = fopen(path.toUtf8().constData(), "rb");
    ASSERT_NE(f, nullptr);
    globalState.currentFile = f;
    globalState.fileSize = base + tail.size();
    repair.secondSoiSeen = 1;
    unsigned char block[71] = {};
    jpg_repair::ReadAt(f, base, block, 71);
    // Behind a second SOI the thumbnail at base is recorded with two streams: itself, and the copy
    // inside the APP1 segment that follows it.
    repair.RecordSegment(globalState.segmentHead, globalState.segmentTail, block, base);
    jpg_repair::ReadAt(f, base + thumb.size(), block, 71);
    repair.RecordSegment(globalState.segmentHead, globalState.segmentTail, block, base + thumb.size());
    const auto records = recordsOf(globalState.segmentHead);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->offset, base + 2);
    ASSERT_EQ(records[0]->streamStart.size(), 2u);
    EXPECT_EQ(records[0]->startAt(0), base);
    EXPECT_EQ(records[0]->lengthAt(0), thumb.size());
    // The second stream starts 10 bytes into the APP1 segment: FF E1 and its length (4) plus the
    // Exif header (6).
    EXPECT_EQ(records[0]->startAt(1), base + thumb.size() + 10);
    EXPECT_EQ(records[1]->startAt(0), base + thumb.size() + 10);
    EXPECT_EQ(records[1]->lengthAt(0), thumb.size());
    fclose(f);
    // The stream is closed above, so it is cleared from the global state to leave no closed stream
    // behind.
    globalState.currentFile = nullptr;
}

TEST_F(Recorder, StreamListRestoresTheSavedFileSize)
{
    const QByteArray file = thumbnail(0xDB, 0x84);
    OpenBytes open(file);
    globalState.savedFileSize = file.size();
    // A fileSize smaller than the file. With multiStreamFile and restoreFileSize set, the
    // stream-list record restores it from savedFileSize, which is why the full 28-byte stream is
    // measured.
    globalState.fileSize = 3; // the extracted thumbnail's size, say
    globalState.multiStreamFile = 1;
    globalState.restoreFileSize = 1;
    const SegmentRecord* r = record(file, 0, true);
    EXPECT_EQ(globalState.fileSize, file.size());
    EXPECT_EQ(r->lengthAt(0), file.size());
}
