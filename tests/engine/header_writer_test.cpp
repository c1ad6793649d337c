// SaveFile::WriteRepaired, the header rebuild and writer: which segments are
// kept, which tables are replaced, the invalid marker bytes cleared, and whole
// scanned files rebuilt.

#include "engine/RunState.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "tables/quantization/IjgQuality.h"
#include "engine/SaveFile.h"
#include "state/SegmentRecord.h"
#include "tests/support/TestSupport.h"
#include "engine/jpg_repair.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace testsupport;

namespace {

constexpr uint32_t kScan = 41; // the scan that "found" the hand-built records

// An input file built segment by segment, with the records a scan of it
// would make.
class Image {
public:
    Image& soi() { return mark(0xD8); }
    Image& eoi() { return mark(0xD9); }
    Image& segment(int code, const QByteArray& payload)
    {
        records_.push_back({code, bytes_.size(), int(payload.size()) + 2});
        bytes_.segment(code, payload);
        return *this;
    }
    // Scan data or anything else the scan does not record.
    Image& raw(const QByteArray& data)
    {
        bytes_.raw(data);
        return *this;
    }

    const QByteArray& bytes() const { return bytes_.data(); }
    // The bytes of the n-th record's segment, marker included.
    QByteArray segmentBytes(int n) const
    {
        return bytes().mid(records_[n].markerOffset, records_[n].length + 2);
    }
    int64_t markerOffset(int n) const { return records_[n].markerOffset; }

    void appendTo(SegmentRecord*& head, SegmentRecord*& tail, uint32_t scanId = kScan) const
    {
        for (const auto& r : records_) {
            auto* record = new SegmentRecord;
            record->marker[0] = 0xFF;
            record->marker[1] = static_cast<unsigned char>(r.code);
            record->length = static_cast<uint16_t>(r.length);
            record->offset = r.markerOffset + 2;
            record->scanId = scanId;
            enginelist::append(head, tail, record);
        }
    }

private:
    Image& mark(int code)
    {
        records_.push_back({code, bytes_.size(), 0});
        bytes_.marker(code);
        return *this;
    }
    struct Rec {
        int code;
        int64_t markerOffset;
        int length;
    };
    Bytes bytes_;
    std::vector<Rec> records_;
};

QByteArray table(const ijg::Table& values)
{
    return QByteArray(reinterpret_cast<const char*>(values.data()), 64);
}

// The table with its high-frequency half garbled, as a damaged file holds it:
// its leading values still match a built-in table, the rest jumps up and down.
QByteArray withGarbledTail(QByteArray values)
{
    for (int i = 25; i < 64; ++i)
        values[i] = char(i % 2 == 1 ? 250 : 1);
    return values;
}

// A table that no built-in set holds: no set serves a first value of 100.
QByteArray foreignTable(int seed)
{
    QByteArray t(64, 0);
    for (int i = 0; i < 64; ++i)
        t[i] = char(100 + (i * 7 + seed) % 50);
    return t;
}

const QByteArray kLuminance90 = table(ijg::ijgQualityTable(ijg::kLuminanceZigzag, 90));
const QByteArray kChrominance90 = table(ijg::ijgQualityTable(ijg::kChrominanceZigzag, 90));
// The same two tables written down from Annex K of the JPEG standard, scaled
// to quality 90 by the IJG rule and put in zigzag order outside this code.
const QByteArray kAnnexKLuminance90 = QByteArray::fromHex(
    "0302020302020303030304030304050805050404050a070706080c0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113141515150c0f171816141812141514");
const QByteArray kAnnexKChrominance90 = QByteArray::fromHex(
    "03040405040509050509140d0b0d1414141414141414141414141414141414141414141414141414141414141414141414141414141414141414141414141414");

QByteArray dqtPayload(std::initializer_list<std::pair<int, QByteArray>> tables)
{
    QByteArray payload;
    for (const auto& [id, values] : tables)
        payload.append(char(id)).append(values);
    return payload;
}

void setFingerprint(int slot, const QByteArray& values)
{
    std::memcpy(globalState.quantFingerprints[slot], values.constData(), 25);
}

// A DHT segment whose length (100) no built-in segment has.
QByteArray foreignDht()
{
    QByteArray payload(98, 0);
    payload[0] = 0x00;
    payload[1 + 8] = 81; // 81 codes of length 9
    for (int i = 0; i < 81; ++i)
        payload[17 + i] = char(i);
    return payload;
}

// The DHT segments, marker included, of a JPEG's header, in file order.
QList<QByteArray> dhtSegments(const QByteArray& jpeg)
{
    QList<QByteArray> found;
    for (int p = 2; p + 4 <= jpeg.size() && uchar(jpeg[p]) == 0xFF && uchar(jpeg[p + 1]) != 0xDA;) {
        const int length = (uchar(jpeg[p + 2]) << 8) | uchar(jpeg[p + 3]);
        if (uchar(jpeg[p + 1]) == 0xC4)
            found.append(jpeg.mid(p, length + 2));
        p += length + 2;
    }
    return found;
}

const QByteArray kFrame = QByteArray::fromHex("08001000100301220002110103110101"); // 16x16, three components
const QByteArray kScanHeader = QByteArray::fromHex("03010002110311003f00");

class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRunState();
        ASSERT_TRUE(dir.isValid());
        globalState.sourcePath = dir.filePath("source.jpg");
        globalState.thumbnailPass = 0;
    }
    void TearDown() override { runstate::idle(); }

    // Writes the image's file, lists its records and rebuilds it.
    QByteArray rebuild(const Image& image, int imageIndex = 0)
    {
        EXPECT_TRUE(writeFile(globalState.sourcePath, image.bytes()));
        globalState.fileSize = image.bytes().size();
        if (globalState.segmentHead == nullptr)
            image.appendTo(globalState.segmentHead, globalState.segmentTail);
        return written([&](FILE* out) { (void)SaveFile().WriteRepaired(out, imageIndex); });
    }

    QByteArray written(const std::function<void(FILE*)>& op) { return writtenThrough(dir.filePath("out.jpg"), op); }

    QTemporaryDir dir;
};

// An image of tables no built-in set holds and one scan of the given data,
// for the tests of invalid marker bytes.
struct DamagedScan {
    explicit DamagedScan(const QByteArray& scanData, bool closed = true)
    {
        image.segment(0xDB, dqtPayload({{0, foreignTable(3)}, {1, foreignTable(4)}}))
            .segment(0xDA, kScanHeader).raw(scanData);
        if (closed)
            image.eoi();
        setFingerprint(0, foreignTable(3));
        setFingerprint(1, foreignTable(4));
    }
    // Lists a bad marker at an offset from the SOS marker, found by scanId.
    static void listAt(int64_t fromSos, uint32_t scanId = kScan)
    {
        jpg_repair scanner;
        scanner.currentScanId = scanId;
        scanner.AppendBadMarker(globalState.badMarkerHead, globalState.badMarkerTail, fromSos);
    }
    // Lists a bad marker at byte `at` of the scan data.
    void listInScanData(int64_t at) const { listAt(image.segmentBytes(1).size() + at); }
    QByteArray headerBytes() const { return image.segmentBytes(0) + image.segmentBytes(1); }

    Image image;
};

QByteArray soiBytes() { return QByteArray::fromHex("ffd8"); }
QByteArray eoiBytes() { return QByteArray::fromHex("ffd9"); }

TEST_F(Writer, KeepsOnlyDecoderSegmentsInListOrder)
{
    const QByteArray scanData = Bytes().raw({0x12, 0x34, 0xFF, 0x00, 0x56}).fill(0x77, 3000);
    Image image;
    image.soi()
        .segment(0xE0, repeated(0x11, 14))
        .segment(0xE1, repeated(0x22, 40))
        .segment(0xDB, dqtPayload({{0, foreignTable(1)}}))
        .segment(0xDB, dqtPayload({{1, foreignTable(2)}}))
        .segment(0xC0, kFrame)
        .segment(0xC4, foreignDht())
        .segment(0xC4, foreignDht())
        .segment(0xFE, repeated(0x33, 5))
        .segment(0xC4, foreignDht())
        .segment(0xC4, foreignDht())
        .segment(0xDD, QByteArray::fromHex("0010"))
        .segment(0xDA, kScanHeader)
        .raw(scanData)
        .eoi();
    setFingerprint(0, foreignTable(1));
    setFingerprint(1, foreignTable(2));
    globalState.oneTableDqtCount = 2;
    globalState.dhtSegmentCount = 4;

    QByteArray expected = soiBytes();
    for (int n : {3, 4, 5, 6, 7, 9, 10, 11, 12})
        expected += image.segmentBytes(n);
    expected += scanData + eoiBytes();
    EXPECT_EQ(rebuild(image), expected);
    EXPECT_EQ(globalState.outputSosOffset, expected.indexOf(QByteArray::fromHex("ffda")));
    EXPECT_EQ(globalState.dqtTableIndex, 2);
    EXPECT_EQ(globalState.tableSearchFlag, 1);
}

TEST_F(Writer, ScanWithoutEndOfImageStopsTwoBytesBeforeTheEnd)
{
    Image image;
    image.soi().segment(0xDA, kScanHeader).raw(QByteArray::fromHex("0102030405"));
    const QByteArray out = rebuild(image);
    EXPECT_EQ(out, soiBytes() + image.segmentBytes(1) + QByteArray::fromHex("010203") + eoiBytes());
}

TEST_F(Writer, SegmentsOfAnySizeAreWrittenWhole)
{
    // 1024 and 1025 bytes in all, a 1100-byte DHT, and scan data spanning
    // several copy pieces.
    const QByteArray scanData = Bytes().fill(0x5A, 200001);
    for (int size : {1024, 1025}) {
        resetRunState();
        Image image;
        image.segment(0xC0, Bytes().raw(kFrame).fill(0, size - 4 - int(kFrame.size())))
            .segment(0xC4, Bytes().raw(foreignDht()).fill(0x09, 1100 - 100))
            .segment(0xDA, kScanHeader)
            .raw(scanData)
            .eoi();
        ASSERT_EQ(image.segmentBytes(0).size(), size);
        EXPECT_EQ(rebuild(image), soiBytes() + image.segmentBytes(0) + image.segmentBytes(1)
                                      + image.segmentBytes(2) + scanData + eoiBytes())
            << size;
    }
}

TEST_F(Writer, ThumbnailIndexPassesOverTheFirstImage)
{
    Image main;
    main.soi().segment(0xDB, dqtPayload({{0, foreignTable(3)}, {1, foreignTable(4)}}))
        .segment(0xDA, kScanHeader).raw(QByteArray::fromHex("aabb")).eoi();
    Image thumb;
    thumb.soi().segment(0xC0, kFrame).segment(0xDD, QByteArray::fromHex("0004")).eoi();
    main.appendTo(globalState.segmentHead, globalState.segmentTail, kScan);
    thumb.appendTo(globalState.segmentHead, globalState.segmentTail, kScan + 1);
    // Offsets of the thumbnail's records refer to the thumbnail's own bytes.
    ASSERT_TRUE(writeFile(dir.filePath("thumb.jpg"), thumb.bytes()));
    globalState.thumbnailPass = 1;
    globalState.tempFilePath = dir.filePath("thumb.jpg");
    globalState.fileSize = thumb.bytes().size();
    const QByteArray out = written([](FILE* f) { (void)SaveFile().WriteRepaired(f, 1); });
    EXPECT_EQ(out, soiBytes() + thumb.segmentBytes(1) + thumb.segmentBytes(2) + eoiBytes());
}

TEST_F(Writer, ThumbnailIndexOverOneImageWritesAnEmptyFrame)
{
    Image image;
    image.soi().segment(0xDB, dqtPayload({{0, foreignTable(3)}, {1, foreignTable(4)}}))
        .segment(0xDA, kScanHeader).raw(QByteArray::fromHex("ff01ff02")).eoi();
    setFingerprint(0, foreignTable(3));
    setFingerprint(1, foreignTable(4));
    jpg_repair scanner;
    scanner.currentScanId = kScan;
    const int64_t firstInvalid = image.segmentBytes(2).size(); // relative to the SOS marker
    scanner.AppendBadMarker(globalState.badMarkerHead, globalState.badMarkerTail, firstInvalid);
    EXPECT_EQ(rebuild(image, 1), soiBytes() + eoiBytes());

    // With an appended image found, or with index 2, the walk starts at the head.
    const QByteArray whole = soiBytes() + image.segmentBytes(1) + image.segmentBytes(2)
                             + QByteArray::fromHex("0001ff02") + eoiBytes();
    for (auto [index, appended] : {std::pair{2, 0}, std::pair{1, 1}}) {
        globalState.appendedImageFound = appended;
        EXPECT_EQ(rebuild(image, index), whole) << index;
    }
}

TEST_F(Writer, ClearsOnlyTheInvalidMarkersOfItsOwnScan)
{
    // Scan data: FF 01 at 2 bytes behind the header, FF FF 05 later.
    const QByteArray scanData = QByteArray::fromHex("1122ff013344ffff0555");
    const DamagedScan damaged(scanData);
    DamagedScan::listAt(4, 7); // an earlier image's scan: its nodes stay out
    for (int64_t at : {2, 6, 7})
        damaged.listInScanData(at);

    const QByteArray out = rebuild(damaged.image);
    QByteArray expectedData = scanData;
    for (int at : {2, 6, 7})
        expectedData[at] = 0;
    EXPECT_EQ(out, soiBytes() + damaged.headerBytes() + expectedData + eoiBytes());
}

// A long damaged scan: bytes far apart, in and out of file order, are each
// cleared, and one listed past the output's end extends it with zeros.
TEST_F(Writer, ClearsInvalidMarkersAcrossALongScan)
{
    QByteArray scanData = repeated(0x5A, 300000);
    const DamagedScan damaged(scanData);
    const std::vector<int64_t> cleared = {0, 1, 65535, 65536, 131071, 200000, 70000, 299999};
    for (int64_t at : cleared)
        damaged.listInScanData(at);
    damaged.listInScanData(300000 + 2 + 10); // ten bytes behind the closing FF D9

    for (int64_t at : cleared)
        scanData[int(at)] = 0;
    const QByteArray expected = soiBytes() + damaged.headerBytes() + scanData + eoiBytes() + QByteArray(11, 0);
    EXPECT_EQ(rebuild(damaged.image), expected);
}

// A scan cut off behind an invalid pair: the copy stops two bytes before the
// input's end, so the pair's place is where the output's own FF D9 lands.
TEST_F(Writer, InvalidPairInTheLastTwoBytesLeavesTheClosingMarker)
{
    const QByteArray scanData = QByteArray::fromHex("1122334455ff01");
    const DamagedScan damaged(scanData, false);
    damaged.listInScanData(5);

    EXPECT_EQ(rebuild(damaged.image), soiBytes() + damaged.headerBytes() + scanData.left(5) + eoiBytes());
}

TEST_F(Writer, FirstScanSetsTheOutputOffset)
{
    Image image;
    image.segment(0xDA, kScanHeader).raw(QByteArray::fromHex("0102"))
        .segment(0xDA, kScanHeader).raw(QByteArray::fromHex("0304")).eoi();
    const QByteArray& in = image.bytes();
    // The first SOS has no EOI record behind it: it runs to two bytes before
    // the end. The second runs to the EOI.
    const QByteArray second = in.mid(image.markerOffset(1), in.size() - 2 - image.markerOffset(1));
    EXPECT_EQ(rebuild(image), soiBytes() + in.left(in.size() - 2) + second + eoiBytes());
    EXPECT_EQ(globalState.outputSosOffset, 2);
}

TEST_F(Writer, ReplacedOneTableSegmentsKeepAValidIdentifierElseTakeTheNext)
{
    // Identifier 5 is no 8-bit table's: the next identifier of the output
    // takes its place. Identifier 1 stays. The third segment's match (whatever
    // the chooser found for slot 2) is another table altogether, and the
    // file's own sound table stays.
    const QByteArray third = foreignTable(3);
    Image image;
    image.segment(0xDB, dqtPayload({{5, withGarbledTail(kLuminance90)}}))
        .segment(0xDB, dqtPayload({{1, withGarbledTail(kChrominance90)}}))
        .segment(0xDB, dqtPayload({{7, kLuminance90.left(2) + third.mid(2)}}))
        .segment(0xDA, kScanHeader).eoi();
    setFingerprint(0, kLuminance90);
    setFingerprint(1, kChrominance90);
    setFingerprint(2, kLuminance90);
    globalState.oneTableDqtCount = 3;

    const QByteArray out = rebuild(image);
    QByteArray expected = soiBytes();
    expected += QByteArray::fromHex("ffdb004300") + kAnnexKLuminance90;
    expected += QByteArray::fromHex("ffdb004301") + kAnnexKChrominance90;
    expected += image.segmentBytes(2);
    expected += image.segmentBytes(3) + eoiBytes();
    EXPECT_EQ(out.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_EQ(globalState.dqtTableIndex, 3);
    EXPECT_EQ(globalState.dqtLength, 67);
}

TEST_F(Writer, QuantizationTablesAreReplacedOnlyWhereTheyLookDamaged)
{
    QByteArray fewOff = kLuminance90;
    fewOff[30] = char(fewOff[30] + 1);
    fewOff[40] = char(fewOff[40] - 1);
    QByteArray outlier = kLuminance90;
    outlier[2] = char(200);
    QByteArray lowOutliers = kLuminance90;
    lowOutliers[40] = 1;
    lowOutliers[52] = 2;
    QByteArray strayByte = kLuminance90;
    strayByte[30] = char(strayByte[30] + 8);
    QByteArray allOnes(64, 1);
    // Matched by its leading values to the built-in table of quality 92,
    // which has 15 where this one has 16.
    const QByteArray quality92 = table(ijg::ijgQualityTable(ijg::kLuminanceZigzag, 92));
    const struct {
        const char* title;
        QByteArray values;
        bool replaced;
    } cases[] = {
        // Smooth, as an encoder's: kept, however few or many values differ.
        {"a few values off the built-in table", fewOff, false},
        {"IJG table of quality 92", quality92, false},
        {"intact table of quality 100", allOnes, false},
        {"one value far above its neighbours", outlier, true},
        {"values far below their neighbours", lowOutliers, true},
        {"garbled high frequencies", withGarbledTail(kLuminance90), true},
        // Smooth, but the built-in table with one byte far off it.
        {"one stray byte", strayByte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        Image image;
        image.segment(0xDB, dqtPayload({{0, c.values}})).segment(0xDA, kScanHeader).eoi();
        setFingerprint(0, c.values);
        globalState.oneTableDqtCount = 1;
        const QByteArray out = rebuild(image);
        const QByteArray written = out.mid(7, 64);
        if (c.replaced)
            EXPECT_EQ(written, QByteArray(reinterpret_cast<const char*>(globalState.dqtOutput1) + 5, 64));
        else
            EXPECT_EQ(written, c.values);
    }
}

// In a segment of two tables only the garbled one takes its built-in table;
// the other, smooth though it differs from the built-in one, stays.
TEST_F(Writer, OnlyTheGarbledTableOfASegmentIsReplaced)
{
    QByteArray ownChrominance = kChrominance90;
    ownChrominance[20] = char(ownChrominance[20] - 2);
    Image image;
    image.segment(0xDB, dqtPayload({{0, withGarbledTail(kLuminance90)}, {1, ownChrominance}}))
        .segment(0xDA, kScanHeader).eoi();
    setFingerprint(0, kLuminance90);
    setFingerprint(1, kChrominance90);
    const QByteArray out = rebuild(image);
    EXPECT_EQ(out.mid(2, 134), QByteArray::fromHex("ffdb008400") + kAnnexKLuminance90 + QByteArray(1, 1)
                                   + ownChrominance);
}

TEST_F(Writer, ReplacedSegmentsOfAnyTableCountNumberTheIdentifiers)
{
    // A copied 16-bit segment does not count; a replaced two-table one does.
    // (The one-table segment's own identifier, 9, is no 8-bit table's.)
    Image image;
    image.segment(0xDB, Bytes().raw({0x12}).raw(kLuminance90).raw(kLuminance90))
        .segment(0xDB, dqtPayload({{0, withGarbledTail(kLuminance90)}, {1, kChrominance90}}))
        .segment(0xDB, dqtPayload({{9, withGarbledTail(kLuminance90)}}))
        .segment(0xDA, kScanHeader).eoi();
    setFingerprint(0, kLuminance90);
    setFingerprint(1, kChrominance90);
    globalState.oneTableDqtCount = 1;
    const QByteArray out = rebuild(image);
    EXPECT_EQ(out, soiBytes() + image.segmentBytes(0)
                       + QByteArray::fromHex("ffdb008400") + kLuminance90 + QByteArray(1, 1) + kChrominance90
                       + QByteArray::fromHex("ffdb004301") + kLuminance90 + image.segmentBytes(3) + eoiBytes());
}

TEST_F(Writer, OtherDqtLengthsAreCopiedWithoutMatching)
{
    Image image;
    image.segment(0xDB, Bytes().raw({0x10}).raw(kLuminance90).raw(kLuminance90)) // 16-bit table: length 131
        .segment(0xDA, kScanHeader).eoi();
    globalState.dqtLength = 55;
    EXPECT_EQ(rebuild(image), soiBytes() + image.segmentBytes(0) + image.segmentBytes(1) + eoiBytes());
    EXPECT_EQ(globalState.dqtLength, 55);
    EXPECT_EQ(globalState.dqtTableIndex, 0);
}

TEST_F(Writer, FourthReplacedOneTableSegmentStaysAsTheFileHoldsIt)
{
    const QByteArray twoTables = dqtPayload({{0, kLuminance90}, {1, kChrominance90}});
    Image image;
    image.segment(0xDB, twoTables).segment(0xDB, twoTables).segment(0xDB, twoTables)
        .segment(0xDB, dqtPayload({{9, kLuminance90}}))
        .segment(0xDA, kScanHeader).eoi();
    setFingerprint(0, kLuminance90);
    setFingerprint(1, kChrominance90);
    globalState.oneTableDqtCount = 1;
    const QByteArray out = rebuild(image);
    ASSERT_EQ(out.size(), 2 + 3 * 134 + 69 + image.segmentBytes(4).size() + 2);
    EXPECT_EQ(out.mid(2, 134), QByteArray::fromHex("ffdb008400") + kAnnexKLuminance90 + QByteArray(1, 1)
                                   + kAnnexKChrominance90);
    EXPECT_EQ(out.mid(2 + 3 * 134, 69), image.segmentBytes(3));
    EXPECT_EQ(globalState.tableSearchFlag, 1);
}

// The image of a JPEG file: its header segments as records, then its scan
// data and EOI.
Image imageOf(const QByteArray& jpeg)
{
    Image image;
    image.soi();
    int at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int code = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        image.segment(code, jpeg.mid(at + 4, length - 2));
        at += 2 + length;
        if (code == 0xDA)
            break;
    }
    image.raw(jpeg.mid(at, jpeg.size() - 2 - at)).eoi();
    return image;
}

TEST_F(Writer, HuffmanTableIsReplacedOnlyWhereTheImageDecodesBetterWithIt)
{
    // Qt's encoder writes the typical tables, one per segment: DC 0, AC 0, DC 1, AC 1.
    const QByteArray photo = encodeJpeg(64, 64);
    const QList<QByteArray> typical = dhtSegments(photo);
    ASSERT_EQ(typical.size(), 4);
    ASSERT_EQ(typical[1].size(), 183);
    const int at = int(photo.indexOf(typical[1]));
    // Symbols behind the compared head (24 bytes for this length): 0x11 (the
    // sixth, used by nearly every block) and one of the rarest, which a
    // small photo never uses.
    for (const int symbol : {26, 150}) {
        SCOPED_TRACE(symbol);
        SetUp();
        QByteArray damaged = photo;
        damaged[at + symbol] = char(0xEE);
        const QByteArray out = rebuild(imageOf(damaged));
        const bool used = symbol == 26;
        // Garbled and used: the built-in table makes the scan decode again.
        // Unused: the image decodes as well with the file's own table, which stays.
        EXPECT_EQ(out.contains(typical[1]), used);
        EXPECT_EQ(out.contains(damaged.mid(at, 183)), !used);
        EXPECT_FALSE(QImage::fromData(out).isNull());
    }
}

TEST_F(Writer, FourTableSegmentGivesTheMatcherItsKeys)
{
    const QList<QByteArray> typical = dhtSegments(encodeJpeg(16, 16));
    ASSERT_EQ(typical.size(), 4);
    QByteArray payload;
    for (const QByteArray& segment : typical)
        payload += segment.mid(4);
    Image image;
    image.segment(0xC4, payload).segment(0xDA, kScanHeader).eoi();
    ASSERT_EQ(image.segmentBytes(0).size(), 420);
    globalState.dhtSegmentCount = 1;
    EXPECT_EQ(rebuild(image), soiBytes() + image.segmentBytes(0) + image.segmentBytes(1) + eoiBytes());
    // Tables of 12, 162 and 12 symbols: the second to fourth start at 33, 212, 241.
    EXPECT_EQ(globalState.huffmanKeyOffsets[0], 33);
    EXPECT_EQ(globalState.huffmanKeyOffsets[1], 212);
    EXPECT_EQ(globalState.huffmanKeyOffsets[2], 241);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(globalState.huffmanKeys[k]), 17),
                  image.segmentBytes(0).mid(globalState.huffmanKeyOffsets[k], 17));
    EXPECT_EQ(globalState.dhtOutputSize, 420);
}

TEST_F(Writer, HostileRecordsNeverCrash)
{
    Image image;
    image.segment(0xC4, foreignDht()).segment(0xDA, kScanHeader).raw(QByteArray::fromHex("0102")).eoi();
    ASSERT_TRUE(writeFile(globalState.sourcePath, image.bytes()));
    globalState.fileSize = image.bytes().size();
    auto add = [](int code, int length, int64_t offset) {
        auto* r = new SegmentRecord;
        r->marker[0] = 0xFF;
        r->marker[1] = static_cast<unsigned char>(code);
        r->length = static_cast<uint16_t>(length);
        r->offset = offset;
        r->scanId = kScan;
        enginelist::append(globalState.segmentHead, globalState.segmentTail, r);
    };
    add(0xC4, 0, 2);            // zero length: its two marker bytes
    add(0xDB, 0xFFFF, 1 << 30); // far past the end: nothing
    add(0xC0, 500, 40);         // runs past the end: as far as the file holds it
    add(0xDA, 12, int64_t(1) << 40);
    add(0xDA, 12, -100);
    globalState.dhtSegmentCount = 1;
    const QByteArray out = written([](FILE* f) { (void)SaveFile().WriteRepaired(f, 0); });
    EXPECT_EQ(out, soiBytes() + image.bytes().left(2) + image.bytes().mid(38) + eoiBytes());
}

TEST_F(Writer, UnreadableInputWritesNothing)
{
    Image image;
    image.segment(0xDA, kScanHeader).eoi();
    image.appendTo(globalState.segmentHead, globalState.segmentTail);
    globalState.sourcePath = dir.filePath("missing.jpg");
    EXPECT_TRUE(written([](FILE* f) { (void)SaveFile().WriteRepaired(f, 0); }).isEmpty());
}

TEST_F(Writer, StreamTwinWalksTheEmbeddedStreamList)
{
    Image image;
    image.soi().segment(0xC0, kFrame).segment(0xDA, kScanHeader).raw(QByteArray::fromHex("0102")).eoi();
    ASSERT_TRUE(writeFile(globalState.sourcePath, image.bytes()));
    globalState.fileSize = image.bytes().size();
    image.appendTo(globalState.streamSegmentHead, globalState.streamSegmentTail);
    EXPECT_EQ(written([](FILE* f) { (void)SaveFile().WriteRepairedStream(f); }),
              soiBytes() + image.segmentBytes(1) + image.segmentBytes(2) + QByteArray::fromHex("0102") + eoiBytes());
}

// The rebuild of whole scanned files, real ones and made ones, with their
// thumbnails.

// Scans a file into the main list the way the repair of one file does.
void scan(const QString& path, bool thumbnail = false)
{
    ASSERT_TRUE(scanFile(path, thumbnail ? &jpg_repair::ScanTempFile : &jpg_repair::ScanSourceFile));
}

QByteArray rebuildScanned(const QString& outPath, int imageIndex)
{
    return writtenThrough(outPath, [imageIndex](FILE* out) { (void)SaveFile().WriteRepaired(out, imageIndex); });
}

// Extracts the source's first APP1 thumbnail into tempFilePath, as the first
// thumbnail pass does.
void extractFirstThumbnail(const QString& tempFilePath)
{
    SaveFile save;
    save.app1Thumbnails = 1;
    globalState.tempFilePath = tempFilePath;
    FILE* temp = fopen(globalState.tempFilePath.toUtf8().constData(), "wb+");
    ASSERT_NE(temp, nullptr);
    (void)save.ExtractThumbnail(temp, 0);
    fclose(temp);
}

QImage decoded(const QString& path)
{
    QImage image;
    image.load(path);
    return image.convertToFormat(QImage::Format_RGB32);
}

class Rebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRunState();
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath("rebuilt.jpg");
    }
    void TearDown() override { runstate::idle(); }

    QTemporaryDir dir;
    QString out;
};

TEST_F(Rebuild, PhotoWithBuiltInTablesDecodesToTheSamePixels)
{
    for (int quality : {50, 75, 90, 95}) {
        resetRunState();
        globalState.sourcePath = dir.filePath("photo.jpg");
        ASSERT_TRUE(writeFile(globalState.sourcePath, encodeJpeg(120, 80, quality)));
        scan(globalState.sourcePath);
        ASSERT_EQ(SaveFile().CheckMarkers(0), 1);
        rebuildScanned(out, 0);
        const QImage rebuilt = decoded(out);
        ASSERT_FALSE(rebuilt.isNull()) << quality;
        EXPECT_EQ(rebuilt, decoded(globalState.sourcePath)) << quality;
    }
}

// Real files from other projects, baseline and progressive, with standard
// tables; one has junk before its header.
TEST_F(Rebuild, RealFilesWithStandardTablesKeepTheirPixels)
{
    for (const char* name : {"libjpeg-turbo__testorig.jpg", "golang-1.19-src__video-001.q50.420.jpeg",
                             "librust-jpeg-decoder-dev__tower_progressive.jpg", "exif-parser__starfish.jpg",
                             "pillow__junk_jpeg_header.jpg", "pillow__hopper_gray.jpg"}) {
        resetRunState();
        globalState.sourcePath = fixturePath(name);
        scan(globalState.sourcePath);
        ASSERT_EQ(SaveFile().CheckMarkers(0), 1) << name;
        rebuildScanned(out, 0);
        const QImage rebuilt = decoded(out);
        ASSERT_FALSE(rebuilt.isNull()) << name;
        EXPECT_EQ(rebuilt, decoded(globalState.sourcePath)) << name;
    }
}

// Whatever tables a built-in set puts in their place, a file that passes the
// marker check decodes after its rebuild.
TEST_F(Rebuild, RealFilesThatPassTheCheckDecode)
{
    for (const char* name : {"exempi__BlueSquare.jpg", "exif-js__DSCN0614_small.jpg", "exif__evil1.jpg",
                             "jhead__xp-stuff2.jpg", "pillow__hopper_16bit_qtables.jpg",
                             "pillow__ignore_frame_size.mpo", "pillow__photoshop-200dpi.jpg",
                             "pillow__pil_sample_cmyk.jpg", "pillow__truncated_jpeg.jpg"}) {
        resetRunState();
        globalState.sourcePath = fixturePath(name);
        scan(globalState.sourcePath);
        ASSERT_EQ(SaveFile().CheckMarkers(0), 1) << name;
        const QByteArray bytes = rebuildScanned(out, 0);
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9")) << name;
        EXPECT_FALSE(decoded(out).isNull()) << name;
    }
}

// The source's invalid marker bytes belong to the main image's scan data: a
// thumbnail rebuilt behind it keeps its own scan data byte for byte.
TEST_F(Rebuild, ThumbnailGetsOnlyItsOwnScansInvalidMarkers)
{
    const QByteArray thumbnail = encodeJpeg(32, 24, 90);
    QByteArray main = encodeJpeg(160, 120, 90);
    const int sos = int(main.indexOf("\xFF\xDA"));
    ASSERT_GT(sos, 0);
    const int scanData = sos + 2 + ((uchar(main[sos + 2]) << 8) | uchar(main[sos + 3]));
    main.insert(scanData + 10, "\xFF\x01", 2); // an invalid pair 10 bytes into the scan data

    const QByteArray app1 = QByteArray("Exif\0\0", 6) + thumbnail;
    globalState.sourcePath = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeFile(globalState.sourcePath, Bytes().marker(0xD8).segment(0xE1, app1).raw(main.mid(2)).data()));
    scan(globalState.sourcePath);
    ASSERT_NE(globalState.badMarkerHead, nullptr);
    EXPECT_EQ(globalState.badMarkerHead->offset, scanData + 10 - sos);

    // The main image: its invalid byte is cleared.
    const QByteArray rebuiltMain = rebuildScanned(out, 0);
    EXPECT_EQ(rebuiltMain.at(globalState.outputSosOffset + scanData + 10 - sos), '\0');

    // Extract the thumbnail and append its records behind the source's own.
    ASSERT_NO_FATAL_FAILURE(extractFirstThumbnail(dir.filePath("temp.jpg")));
    ASSERT_EQ(readFile(globalState.tempFilePath), thumbnail);
    globalState.thumbnailPass = 1;
    scan(globalState.tempFilePath, true);

    const QByteArray rebuilt = rebuildScanned(out, 1);
    const int thumbSos = int(thumbnail.indexOf("\xFF\xDA"));
    const QByteArray thumbScan = thumbnail.mid(thumbSos, thumbnail.size() - 2 - thumbSos);
    EXPECT_EQ(rebuilt.mid(globalState.outputSosOffset), thumbScan + "\xFF\xD9");
    // Its tables are matched on in the count the main image began, so only
    // decoding is asked of it here.
    EXPECT_FALSE(decoded(out).isNull());
}

// A photo cut short keeps no EOI of its own; its thumbnail is still found
// behind it.
TEST_F(Rebuild, ThumbnailOfATruncatedPhoto)
{
    const QByteArray thumbnail = encodeJpeg(32, 24, 90);
    const QByteArray main = encodeJpeg(160, 120, 90);
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + thumbnail;
    globalState.sourcePath = dir.filePath("photo.jpg");
    ASSERT_TRUE(writeFile(globalState.sourcePath,
                          Bytes().marker(0xD8).segment(0xE1, app1).raw(main.mid(2, main.size() * 2 / 3)).data()));
    scan(globalState.sourcePath);

    ASSERT_NO_FATAL_FAILURE(extractFirstThumbnail(dir.filePath("temp.jpg")));
    globalState.thumbnailPass = 1;
    scan(globalState.tempFilePath, true);

    const QByteArray rebuilt = rebuildScanned(out, 1);
    EXPECT_GT(rebuilt.size(), 4);
    EXPECT_EQ(decoded(out).size(), QSize(32, 24));
}

} // namespace
