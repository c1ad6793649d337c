#include "engine/state/GlobalState.h"
#include "engine/SaveFile.h"
#include "engine/state/SegmentRecord.h"
#include "tests/support/TestSupport.h"
#include "engine/jpg_repair.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace testsupport;

namespace {

// Scans a file into the main list the way the repair of one file does.
void scan(const QString& path, bool thumbnail = false)
{
    ASSERT_TRUE(scanFile(path, thumbnail ? &jpg_repair::ScanTempFile : &jpg_repair::ScanSourceFile));
}

QByteArray rebuild(const QString& outPath, int imageIndex)
{
    return writtenThrough(outPath, [imageIndex](FILE* out) { SaveFile().WriteRepaired(out, imageIndex); });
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
    save.ExtractThumbnail(temp, 0);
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
    void TearDown() override
    {
        resetRunState();
        globalState.sourcePath.clear();
        globalState.tempFilePath.clear();
        globalState.thumbnailPass = 0;
    }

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
        rebuild(out, 0);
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
        rebuild(out, 0);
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
        const QByteArray bytes = rebuild(out, 0);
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
    const QByteArray rebuiltMain = rebuild(out, 0);
    EXPECT_EQ(rebuiltMain.at(globalState.outputSosOffset + scanData + 10 - sos), '\0');

    // Extract the thumbnail and append its records behind the source's own.
    ASSERT_NO_FATAL_FAILURE(extractFirstThumbnail(dir.filePath("temp.jpg")));
    ASSERT_EQ(readFile(globalState.tempFilePath), thumbnail);
    globalState.thumbnailPass = 1;
    scan(globalState.tempFilePath, true);

    const QByteArray rebuilt = rebuild(out, 1);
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

    const QByteArray rebuilt = rebuild(out, 1);
    EXPECT_GT(rebuilt.size(), 4);
    EXPECT_EQ(decoded(out).size(), QSize(32, 24));
}

} // namespace
