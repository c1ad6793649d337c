// The three marker scanners (source file, temporary file, embedded stream):
// which markers become records, the invalid bytes listed in scan data, and
// where each scan ends.

#include "engine/RunState.h"
#include "tests/engine/ScanHarness.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstring>

using namespace testsupport;
using namespace scanharness;

namespace {

enum class Scanner { Source, Temp, Embedded };

const char* nameOf(Scanner s)
{
    return s == Scanner::Source ? "source" : s == Scanner::Temp ? "temp" : "embedded";
}

class Scan : public ::testing::Test {
protected:
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }

    void run(Scanner which, FILE* file)
    {
        switch (which) {
        case Scanner::Source: repair.ScanSourceFile(file, QString(), 0); break;
        case Scanner::Temp: repair.ScanTempFile(file, QString(), 0); break;
        case Scanner::Embedded: repair.ScanEmbeddedStream(file, QString(), 0); break;
        }
    }
    // Opens the bytes, scans them and leaves the lists in globalState.
    std::string scan(Scanner which, const QByteArray& bytes)
    {
        OpenBytes open(bytes);
        run(which, open.file);
        return markersOf(listOf(which));
    }
    static const SegmentRecord* listOf(Scanner which)
    {
        return which == Scanner::Embedded ? globalState.streamSegmentHead : globalState.segmentHead;
    }

    jpg_repair repair;
};

const Scanner kAll[] = {Scanner::Source, Scanner::Temp, Scanner::Embedded};

// SOI, DQT, SOF0, DHT, SOS: the scan data starts behind it.
Bytes header()
{
    Bytes b;
    b.marker(0xD8);
    minimalHeader(b);
    return b;
}

QByteArray withThumbnailInApp1(const QByteArray& jpeg, const QByteArray& thumb)
{
    return jpeg.left(2) + Bytes().segment(0xE1, QByteArray("Exif\0\0", 6) + thumb).data() + jpeg.mid(2);
}

} // namespace

TEST_F(Scan, EmptyAndTinyFilesYieldNothing)
{
    for (Scanner s : kAll)
        for (const QByteArray& bytes : {QByteArray(), bytesOf({0xFF}), bytesOf({0xD8}), bytesOf({0xFF, 0xD8 - 1})}) {
            resetRunState();
            EXPECT_EQ(scan(s, bytes), "") << nameOf(s) << " " << bytes.toHex().constData();
            EXPECT_TRUE(badMarkers().empty());
        }
}

TEST_F(Scan, HuffmanSegmentsUpTo418BytesAreTrusted)
{
    // The body of the long DHT holds what looks like a DQT segment.
    const QByteArray hidden = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(1, 64));
    struct Case {
        bool dqtFirst;
        int length;
        const char* markers;
        int dhtSeen;
    };
    const Case cases[] = {
        {false, 418, "D8 C4", 1},
        {false, 419, "D8 DB", 0}, // steps two bytes into the body
        {true, 419, "D8 DB C4", 0},
        {true, 418, "D8 DB C4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        resetRunState();
        Bytes b;
        b.marker(0xD8);
        if (c.dqtFirst)
            b.raw(hidden);
        QByteArray body = hidden + repeated(0, c.length - 2 - hidden.size());
        b.segmentWithLength(0xC4, c.length, body).fill(0, 4);
        EXPECT_EQ(scan(Scanner::Temp, b), c.markers);
        EXPECT_EQ(repair.dhtSeen, c.dhtSeen);
    }
}

TEST_F(Scan, FrameBeforeTablesIsKeptOnlyWhenItsHeaderIsWhole)
{
    const QByteArray frame = Bytes().segment(0xC0, QByteArray::fromHex("080010001003011100021101031101"));
    const QByteArray dqt = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(1, 64));
    const QByteArray dht = Bytes().segment(0xC4, QByteArray::fromHex("0001") + repeated(0, 15) + QByteArray(1, '\0'));
    const QByteArray sos = Bytes().segment(0xDA, QByteArray::fromHex("03010002110311003f00"));
    const QByteArray data = bytesOf({0x12, 0xFF, 0x01, 0x34});
    const QByteArray end = bytesOf({0xFF, 0xD9});
    const QByteArray soi = bytesOf({0xFF, 0xD8});

    // Encoders that write the frame before the tables: the frame is kept.
    const QByteArray frameFirst = soi + frame + dqt + dht + sos + data + end;
    EXPECT_EQ(scan(Scanner::Temp, frameFirst), "D8 C0 DB C4 DA D9");
    EXPECT_EQ(globalState.sosOffset, soi.size() + frame.size() + dqt.size() + dht.size());
    EXPECT_EQ(badMarkers(), std::vector<int64_t>{sos.size() + 1});

    // A frame marker whose header does not stand as a frame (a length that
    // does not fit its component count, no components, a precision other
    // than 8 or 12) is stepped into, but still accepts the scan.
    for (const char* header : {"080010001003011100021101031101ff", "080010001000", "100010001003011100021101031101"}) {
        SCOPED_TRACE(header);
        resetRunState();
        const QByteArray odd = Bytes().segment(0xC0, QByteArray::fromHex(header));
        EXPECT_EQ(scan(Scanner::Temp, soi + odd + dqt + dht + sos + data + end), "D8 DB C4 DA D9");
    }

    // Without any frame the SOS is passed over: its header and the data are
    // walked as ordinary bytes, so FF 01 is no bad marker.
    resetRunState();
    EXPECT_EQ(scan(Scanner::Temp, soi + dqt + dht + sos + data + end), "D8 DB C4 D9");
    EXPECT_TRUE(badMarkers().empty());
}

TEST_F(Scan, ScanDataListsOnlyPairsThatMayNotFollowFF)
{
    struct Pair {
        std::vector<int> bytes;
        bool listed;
    };
    const Pair pairs[] = {
        {{0xFF, 0x00}, false}, {{0xFF, 0xD0}, false}, {{0xFF, 0xD7}, false}, {{0xFF, 0xC4}, false},
        {{0xFF, 0xDA}, false}, {{0xFF, 0xFE}, false}, {{0xFF, 0x01}, true}, {{0xFF, 0xD8}, true},
        {{0xFF, 0xCC}, true}, {{0xFF, 0xF0}, true}, {{0xFF, 0xBF}, true}, {{0xFF, 0xDC}, true},
    };
    for (Scanner s : kAll) {
        resetRunState();
        Bytes b = header();
        const int64_t sos = b.size() - 14;
        std::vector<int64_t> expected;
        for (const Pair& p : pairs) {
            b.raw({0x55});
            if (p.listed)
                expected.push_back(b.size() - sos);
            for (int v : p.bytes)
                b.raw({v});
        }
        // FF FF 01 lists both FF bytes.
        expected.push_back(b.size() - sos);
        expected.push_back(b.size() + 1 - sos);
        b.raw({0xFF, 0xFF, 0x01, 0x55}).marker(0xD9);
        EXPECT_EQ(scan(s, b), "D8 DB C0 C4 DA D9") << nameOf(s);
        EXPECT_EQ(globalState.sosOffset, sos);
        EXPECT_EQ(badMarkers(), expected) << nameOf(s);
    }
}

TEST_F(Scan, ThumbnailScansEndOnlyAtAnEoiInTheLastTwoBytes)
{
    const QByteArray file = header().raw({0x10, 0xFF, 0xD9, 0x20, 0xFF, 0x01}).marker(0xD9);
    const int64_t sos = header().size() - 14;
    for (Scanner s : {Scanner::Temp, Scanner::Embedded}) {
        resetRunState();
        EXPECT_EQ(scan(s, file), "D8 DB C0 C4 DA D9") << nameOf(s);
        EXPECT_EQ(badMarkers(), std::vector<int64_t>{file.size() - 4 - sos});
        EXPECT_EQ(listOf(s)->next->next->next->next->next->offset, file.size());
    }
    // The source's scan data ends at its first FF D9; the closing record is
    // the file's final EOI.
    resetRunState();
    EXPECT_EQ(scan(Scanner::Source, file), "D8 DB C0 C4 DA D9");
    EXPECT_TRUE(badMarkers().empty());
    EXPECT_EQ(globalState.segmentTail->offset, file.size());
}

TEST_F(Scan, SecondSoiInATempFileJumpsToTheLastTwoBytes)
{
    const QByteArray dqt = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(1, 64));
    for (int last : {0xD9, 0xD8}) {
        resetRunState();
        const QByteArray file = Bytes().marker(0xD8).raw(dqt).marker(0xD8).raw(dqt).fill(0x33, 9).marker(last);
        EXPECT_EQ(scan(Scanner::Temp, file), last == 0xD9 ? "D8 DB D8 D9" : "D8 DB D8");
        EXPECT_EQ(repair.secondSoiSeen, 1);
    }
}

TEST_F(Scan, LengthFieldsOfZeroOneAndPastTheEnd)
{
    const QByteArray dqt = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(1, 64));
    for (int length : {0, 1, 0xFFFF}) {
        SCOPED_TRACE(length);
        for (Scanner s : kAll) {
            resetRunState();
            const QByteArray file = Bytes().marker(0xD8).raw({0xFF, 0xFE, length >> 8, length & 0xFF}).raw(dqt).fill(0, 3);
            EXPECT_EQ(scan(s, file), length == 0xFFFF ? "D8 FE" : "D8 FE DB") << nameOf(s);
            EXPECT_EQ(globalState.segmentHead || globalState.streamSegmentHead, true);
            const SegmentRecord* com = listOf(s)->next;
            EXPECT_EQ(com->length, length == 0xFFFF ? 0 : length);
        }
    }
}

TEST_F(Scan, MarkersBeforeAnySoi)
{
    const QByteArray dqt = Bytes().segment(0xDB, QByteArray(1, '\0') + repeated(1, 64));
    // A DQT before the SOI is still handled; an APP segment ends the scan.
    EXPECT_EQ(scan(Scanner::Temp, Bytes().raw({0, 1}).raw(dqt).segment(0xE0, "JFIF").marker(0xD8)), "DB");
}

TEST_F(Scan, SourcePhotoWithExifThumbnailIsOneImage)
{
    const QByteArray thumb = encodeJpeg(32, 24, 70);
    const QByteArray photo = withThumbnailInApp1(encodeJpeg(320, 240), thumb);
    const std::string markers = scan(Scanner::Source, photo);
    EXPECT_EQ(globalState.multiStreamFile, 0);
    EXPECT_EQ(globalState.appendedImageFound, 0);
    EXPECT_EQ(markers.substr(0, 5), "D8 E1");
    EXPECT_EQ(markers.substr(markers.size() - 5), "DA D9");
    const SegmentRecord* app1 = globalState.segmentHead->next;
    EXPECT_EQ(app1->app1Markers, 2);
    EXPECT_EQ(app1->startAt(0), 2 + 4 + 6);
    EXPECT_EQ(app1->lengthAt(0), thumb.size());
    EXPECT_TRUE(badMarkers().empty());
    EXPECT_EQ(globalState.savedFileSize, photo.size());
}

TEST_F(Scan, SeveralImagesInARowRecordOnlyTheirStarts)
{
    const QByteArray a = encodeJpeg(64, 48), b = encodeJpeg(80, 40), c = encodeJpeg(40, 40);
    EXPECT_EQ(scan(Scanner::Source, a + b + c), "D8 D8 D8");
    EXPECT_EQ(globalState.multiStreamFile, 1);
    const auto records = recordsOf(globalState.segmentHead);
    const int64_t starts[] = {0, a.size(), a.size() + b.size()};
    const int64_t lengths[] = {a.size(), b.size(), c.size()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[size_t(i)]->offset, starts[i] + 2);
        EXPECT_EQ(records[size_t(i)]->beginsStream, 1);
        EXPECT_EQ(records[size_t(i)]->startAt(0), starts[i]);
        EXPECT_EQ(records[size_t(i)]->lengthAt(0), lengths[i]);
        EXPECT_EQ(records[size_t(i)]->soiMarkers, 2);
    }
}

TEST_F(Scan, AppendedImageIsRecordedByItsStartOnly)
{
    const QByteArray first = encodeJpeg(64, 48), second = encodeJpeg(32, 32);
    const std::string markers = scan(Scanner::Source, first + second);
    EXPECT_EQ(globalState.multiStreamFile, 0);
    EXPECT_EQ(globalState.appendedImageFound, 1);
    EXPECT_EQ(markers.substr(markers.size() - 8), "DA D8 D9");
    const auto records = recordsOf(globalState.segmentHead);
    const SegmentRecord* soi = records[records.size() - 2];
    EXPECT_EQ(soi->offset, first.size() + 2);
    EXPECT_EQ(soi->startAt(0), first.size());
    EXPECT_EQ(soi->lengthAt(0), second.size());
    EXPECT_EQ(records.back()->offset, first.size() + second.size());
}

TEST_F(Scan, GarbageBeforeTheSoi)
{
    const QByteArray garbage = bytesOf({0x00, 0x12, 0xFF, 0x00, 0x34});
    const QByteArray thumb = Bytes().marker(0xD8).raw({0xFF, 0xDB, 0x00, 0x84}).fill(1, 10).marker(0xD9);
    const QByteArray plain = header().fill(0x42, 20).marker(0xD9);
    struct Case {
        const char* name;
        QByteArray file;
        int multiStream;
        const char* markers;
    };
    const Case cases[] = {
        // Skips from that SOI to behind the thumbnail's FF D9.
        {"thumbnail", garbage + withThumbnailInApp1(plain, thumb), 0, "DB C0 C4 DA D9"},
        // No FF D9 before the last two bytes: on two bytes behind the SOI.
        {"plain", garbage + plain, 0, "DB C0 C4 DA D9"},
        // Four boundaries and odd ends: several images.
        {"two images", garbage + plain + plain, 1, "D8 D8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRunState();
        EXPECT_EQ(scan(Scanner::Source, c.file), c.markers);
        EXPECT_EQ(globalState.multiStreamFile, c.multiStream);
    }
}

TEST_F(Scan, ThousandsOfStartOfImageMarkers)
{
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += bytesOf({0xFF, 0xD8});
    {
        // Behind the scan data of a source: each is an appended start.
        const QByteArray image = encodeJpeg(64, 48);
        scan(Scanner::Source, image + many);
        EXPECT_EQ(globalState.multiStreamFile, 0);
        EXPECT_EQ(globalState.appendedImageFound, 1);
        const auto records = recordsOf(globalState.segmentHead);
        // The last SOI fills the last two bytes: no closing record behind it.
        EXPECT_EQ(records.back()->offset, image.size() + many.size());
        EXPECT_EQ(records[records.size() - 20000]->offset, image.size() + 2);
    }
    {
        // In a temp file's header: the second jumps to the end, a third stops.
        resetRunState();
        EXPECT_EQ(scan(Scanner::Temp, many), "D8 D8");
    }
    {
        // As stream starts: several images, one record each.
        resetRunState();
        QByteArray starts;
        for (int i = 0; i < 5000; ++i)
            starts += bytesOf({0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xD9});
        scan(Scanner::Source, starts);
        EXPECT_EQ(globalState.multiStreamFile, 1);
        const auto records = recordsOf(globalState.segmentHead);
        EXPECT_EQ(records.size(), 5000u);
        EXPECT_EQ(records.back()->lengthAt(0), 6);
    }
}

TEST_F(Scan, HostileFilesStayWithinThePerScanCaps)
{
    {
        // Megabytes of start-of-image pairs behind the scan data.
        QByteArray many(int(2 * SegmentRecord::kMaxRecordsPerScan + 200), char(0xD8));
        for (int i = 0; i < many.size(); i += 2)
            many[i] = char(0xFF);
        scan(Scanner::Source, encodeJpeg(64, 48) + many);
        EXPECT_EQ(recordsOf(globalState.segmentHead).size(), size_t(SegmentRecord::kMaxRecordsPerScan));
    }
    {
        // Scan data that is one long run of FF bytes: one invalid pair each.
        resetRunState();
        const QByteArray run(int(BadMarkerNode::kMaxPerScan) + 1000, char(0xFF));
        scan(Scanner::Temp, header().raw(run).marker(0xD9));
        size_t listed = 0;
        for (BadMarkerNode* n = globalState.badMarkerHead; n != nullptr; n = n->next)
            ++listed;
        EXPECT_EQ(listed, size_t(BadMarkerNode::kMaxPerScan));
    }
}

namespace {

// A read-only stream over bytes in memory that asks the scan to stop once
// `stopAfter` bytes have been read in all.
struct StoppingStream {
    QByteArray data;
    int64_t position = 0;
    int64_t readSoFar = 0;
    int64_t stopAfter = 0;

    static ssize_t read(void* cookie, char* buffer, size_t size)
    {
        auto* s = static_cast<StoppingStream*>(cookie);
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(int64_t(size), s->data.size() - s->position));
        std::memcpy(buffer, s->data.constData() + s->position, size_t(n));
        s->position += n;
        s->readSoFar += n;
        if (s->readSoFar >= s->stopAfter)
            runstate::requestStop();
        return ssize_t(n);
    }
    static int seek(void* cookie, off64_t* offset, int whence)
    {
        auto* s = static_cast<StoppingStream*>(cookie);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->data.size();
        s->position = base + *offset;
        *offset = s->position;
        return 0;
    }
    FILE* open()
    {
        cookie_io_functions_t io{};
        io.read = &StoppingStream::read;
        io.seek = &StoppingStream::seek;
        return fopencookie(this, "rb", io);
    }
};

} // namespace

TEST_F(Scan, StopRequestEndsTheScanAndKeepsWhatWasRecorded)
{
    // 8 MiB of scan data with a bad marker every 4 KiB.
    Bytes b = header();
    const int64_t sos = b.size() - 14;
    QByteArray block = repeated(0x11, 4096);
    block[100] = char(0xFF);
    block[101] = char(0x01);
    for (int i = 0; i < 2048; ++i)
        b.raw(block);
    b.marker(0xD9);
    const QByteArray file = b;

    for (Scanner s : kAll) {
        SCOPED_TRACE(nameOf(s));
        // Stopped before it starts: nothing at all.
        resetRunState();
        runstate::requestStop();
        EXPECT_EQ(scan(s, file), "");

        // Stopped in the scan data: the header stays, the walk does not
        // reach the end. The source scan reads the whole file once first.
        resetRunState();
        StoppingStream stream{file, 0, 0, (s == Scanner::Source ? file.size() : 0) + 2 * 1024 * 1024};
        FILE* f = stream.open();
        ASSERT_NE(f, nullptr);
        globalState.currentFile = f;
        globalState.fileSize = file.size();
        run(s, f);
        EXPECT_EQ(markersOf(listOf(s)), "D8 DB C0 C4 DA");
        const auto bad = badMarkers();
        EXPECT_GT(bad.size(), 100u);
        EXPECT_LT(bad.size(), 2048u);
        EXPECT_EQ(bad.front(), 14 + 100);
        EXPECT_EQ(globalState.sosOffset, sos);
        globalState.currentFile = nullptr;
        fclose(f);
    }
}

// Every real file scans without trouble; a few known shapes are checked.
TEST_F(Scan, RealFixtures)
{
    struct Expect {
        const char* name;
        int multiStream;
        int appended;
        const char* lastMarkers;
    };
    const Expect known[] = {
        {"libjpeg-turbo__testorig.jpg", 0, 0, "DA D9"},
        {"librust-jpeg-decoder-dev__tower_progressive.jpg", 0, 0, "DA D9"},
        // Two pictures, each with a thumbnail: four stream boundaries and
        // ordinary ends, so one image with another appended; every FF D8
        // behind the first scan data is recorded, its thumbnail's too.
        {"pillow__sugarshack.mpo", 0, 1, "DA D8 D8 D9"},
        // Cut off inside its Huffman tables.
        {"python3-skimage__truncated.jpg", 0, 0, "C4 C4 C4"},
    };
    const QDir dir(fixturePath(QString()));
    for (const QString& name : fixtureImages()) {
        for (Scanner s : kAll) {
            resetRunState();
            const std::string markers = scan(s, readFile(dir.filePath(name)));
            if (s != Scanner::Source)
                continue;
            for (const Expect& e : known)
                if (name == e.name) {
                    EXPECT_EQ(globalState.multiStreamFile, e.multiStream) << e.name;
                    EXPECT_EQ(globalState.appendedImageFound, e.appended) << e.name;
                    const std::string tail = e.lastMarkers;
                    ASSERT_GE(markers.size(), tail.size()) << e.name;
                    EXPECT_EQ(markers.substr(markers.size() - tail.size()), tail) << e.name << ": " << markers;
                }
        }
    }
}
