// One source file repaired end to end: scan, save entry, drivers, results,
// outputs in the work folder, and the clean state every repair leaves behind.

#include "engine/RunState.h"
#include "state/GlobalState.h"
#include "engine/DecodeCheck.h"
#include "engine/ThumbnailNames.h"
#include "engine/SaveFile.h"
#include "state/RepairResult.h"
#include "state/SegmentRecord.h"
#include "platform/TempFolder.h"
#include "devsupport/LargeJpeg.h"
#include "engine/ScratchFiles.h"
#include "engine/StagingFile.h"
#include "platform/FailureReason.h"
#include "tests/support/FileSizeLimit.h"
#include "engine/RepairSource.h"
#include "tests/support/TestSupport.h"
#include "tests/update/GermanLocale.h"
#include "engine/jpg_repair.h"

#include <QBuffer>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::Bytes;
using testsupport::encodeJpeg;
using testsupport::filesBelow;
using testsupport::readFile;
using testsupport::writeFile;
using testsupport::appSegment;
using testsupport::withSegments;

// The photo cut right before its start-of-scan segment.
QByteArray withoutScan(const QByteArray& photo)
{
    return photo.left(photo.lastIndexOf(QByteArray("\xFF\xDA", 2)));
}

// A thumbnail whose frame says it has no lines: it scans and rebuilds, but
// no decoder accepts it.
QByteArray undecodableThumbnail(int width, int height)
{
    QByteArray jpeg = encodeJpeg(width, height, 80);
    const int sof = int(jpeg.indexOf(QByteArray("\xFF\xC0", 2)));
    jpeg[sof + 5] = 0;
    jpeg[sof + 6] = 0;
    return jpeg;
}

// Three photos one behind the other, a few bytes apart.
QByteArray trio()
{
    const QByteArray gap = testsupport::repeated(0, 8);
    return encodeJpeg(40, 30) + gap + encodeJpeg(32, 24, 80) + gap + encodeJpeg(24, 18, 70);
}

QString scratchFolder()
{
    return platform::systemTempFolder() + "/Corvane";
}

class RepairFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetRunState();
        sources = sourceDir.path() + "/";
        work = workDir.path() + "/";
    }
    void TearDown() override { runstate::reset(runstate::Pass::Idle); }

    // What the main window's repair pass does for one row.
    void repair(const QString& name) { (void)repairSource(sources + name, work); }

    QList<uint16_t> statuses() const
    {
        QList<uint16_t> list;
        for (const RepairResult* r = globalState.resultHead; r != nullptr; r = r->next)
            list << r->status;
        return list;
    }

    // What every repair leaves behind, whatever the source held.
    void expectCleanEnd(const QMap<QString, QByteArray>& before)
    {
        const GlobalState& g = globalState;
        EXPECT_EQ(filesBelow(scratchFolder()), QStringList());
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(readFile(sources + it.key()), it.value()) << "source changed: " << it.key().toStdString();
        EXPECT_EQ(g.segmentHead, nullptr);
        EXPECT_EQ(g.badMarkerHead, nullptr);
        EXPECT_EQ(g.streamSegmentHead, nullptr);
        EXPECT_EQ(g.currentFile, nullptr);
        EXPECT_EQ(g.thumbnailPass, 0);
        EXPECT_EQ(g.thumbnailTempState, 0);
        EXPECT_EQ(g.embeddedJpegFound, 0);
        EXPECT_EQ(g.tableSearchFlag, 1);
        EXPECT_TRUE(g.sourcePath.isEmpty() && g.sourceName.isEmpty() && g.outputPath.isEmpty());
        EXPECT_TRUE(g.thumbName1.isEmpty() && g.thumbPath1.isEmpty() && g.tempFilePath.isEmpty());
        for (const QString& file : filesBelow(work))
            EXPECT_FALSE(staging::isStagingName(QFileInfo(file).fileName())) << file.toStdString();
    }

    QTemporaryDir sourceDir;
    QTemporaryDir workDir;
    QString sources;
    QString work;
};

struct Case {
    const char* title;
    QString name;
    std::function<QByteArray()> build;
    QStringList resultNames;
    QList<uint16_t> statuses;
    int invalid;
    // Files expected in the work folder, with the size of their image.
    QMap<QString, QSize> written;
};

TEST_F(RepairFile, SourcesComeOutWithTheirNamesResultsAndFiles)
{
    const QByteArray photo = encodeJpeg(64, 48);
    const QByteArray small = encodeJpeg(16, 12, 80);
    const QByteArray other = encodeJpeg(24, 18, 80);
    const QString thumbs = QStringLiteral("Thumbnail Repaired/");
    const QList<Case> cases = {
        {"sound photo without thumbnails", "photo.jpg", [&] { return photo; }, {"/photo.jpg"}, {0}, 0,
         {{"photo.jpg", {64, 48}}}},
        {"one APP1 thumbnail", "photo.jpg", [&] { return withSegments(photo, {appSegment(0xE1, {small})}); },
         {"/photo.jpg", "/photo_[T1].jpg"}, {0, 0}, 0,
         {{"photo.jpg", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}}},
        {"two thumbnails in one APP1", "photo.jpeg",
         [&] { return withSegments(photo, {appSegment(0xE1, {small, other})}); },
         {"/photo.jpeg", "/photo_[T1].jpeg", "/photo_[T2].jpeg"}, {0, 0, 0}, 0,
         {{"photo.jpeg", {64, 48}}, {thumbs + "photo_[T1].jpeg", {16, 12}}, {thumbs + "photo_[T2].jpeg", {24, 18}}}},
        {"two APP1 segments with one thumbnail each", "photo.jpg",
         [&] { return withSegments(photo, {appSegment(0xE1, {small}), appSegment(0xE1, {other})}); },
         {"/photo.jpg", "/photo_[T1].jpg", "/photo_[T2].jpg"}, {0, 0, 0}, 0,
         {{"photo.jpg", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}, {thumbs + "photo_[T2].jpg", {24, 18}}}},
        {"two APP2 segments with one thumbnail each", "photo.jpg",
         [&] { return withSegments(photo, {appSegment(0xE2, {small}), appSegment(0xE2, {other})}); },
         {"/photo.jpg", "/photo_[T1].jpg", "/photo_[T2].jpg"}, {0, 0, 0}, 0,
         {{"photo.jpg", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}, {thumbs + "photo_[T2].jpg", {24, 18}}}},
        {"one APP13 thumbnail", "photo.jpg", [&] { return withSegments(photo, {appSegment(0xED, {small})}); },
         {"/photo.jpg", "/photo_[T1].jpg"}, {0, 0}, 0,
         {{"photo.jpg", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}}},
        // The multi-picture layout: a second photo with its own thumbnail
        // behind the first. The second comes out whole, not cut at its
        // thumbnail's end.
        {"appended photo with its own thumbnail", "photo.jpg",
         [&] {
             return withSegments(photo, {appSegment(0xE1, {small})})
                 + withSegments(encodeJpeg(40, 30), {appSegment(0xE1, {other})});
         },
         {"/photo.jpg", "/photo_[T1].jpg", "/photo_[T2].jpg"}, {0, 0, 0}, 0,
         {{"photo.jpg", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}, {thumbs + "photo_[T2].jpg", {40, 30}}}},
        {"APP1 and APP2 thumbnails", "photo.JPG",
         [&] { return withSegments(photo, {appSegment(0xE1, {small}), appSegment(0xE2, {other})}); },
         {"/photo.JPG", "/photo_[T1].jpg", "/photo_[T2].jpg"}, {0, 0, 0}, 0,
         {{"photo.JPG", {64, 48}}, {thumbs + "photo_[T1].jpg", {16, 12}}, {thumbs + "photo_[T2].jpg", {24, 18}}}},
        // Four thumbnails make the file count as several images in a row:
        // its main image is still checked and rebuilt from its own segments,
        // and every further stream becomes a numbered thumbnail.
        {"one APP1 and three APP13 thumbnails", "photo.jpg",
         [&] {
             return withSegments(photo, {appSegment(0xE1, {small}),
                                         appSegment(0xED, {other, encodeJpeg(8, 8, 80), encodeJpeg(8, 16, 80)})});
         },
         {"/photo.jpg", "/photo_[T1].jpg", "/photo_[T2].jpg", "/photo_[T3].jpg", "/photo_[T4].jpg"},
         {0, 0, 0, 0, 0}, 0,
         {{"photo.jpg", {64, 48}},
          {thumbs + "photo_[T1].jpg", {16, 12}},
          {thumbs + "photo_[T2].jpg", {24, 18}},
          {thumbs + "photo_[T3].jpg", {8, 8}},
          {thumbs + "photo_[T4].jpg", {8, 16}}}},
        {"main image without its scan", "photo.jpg",
         [&] { return withoutScan(withSegments(photo, {appSegment(0xE1, {small})})); },
         {"/photo.jpg    (Invalid File)", "/photo_[T1].jpg"}, {StatusInvalidFile, StatusInvalidFile}, 1,
         {{thumbs + "photo_[T1].jpg", {16, 12}}}},
        {"thumbnail that does not decode", "shot.JPEG",
         [&] { return withSegments(photo, {appSegment(0xE1, {undecodableThumbnail(16, 12)})}); },
         {"/shot.JPEG", "/shot_[T1].jpeg"}, {0, StatusMarkerMissing}, 0, {{"shot.JPEG", {64, 48}}}},
        {"three images in a row", "trio.jpg", [] { return trio(); },
         {"/trio.jpg", "/trio_[T1].jpg", "/trio_[T2].jpg"}, {0, 0, 0}, 0,
         {{"trio.jpg", {40, 30}}, {thumbs + "trio_[T1].jpg", {32, 24}}, {thumbs + "trio_[T2].jpg", {24, 18}}}},
        {"empty file", "empty.jpg", [] { return QByteArray(); }, {"/empty.jpg    (Invalid File)"},
         {StatusInvalidFile}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        QTemporaryDir caseWork;
        work = caseWork.path() + "/";
        const QByteArray source = c.build();
        ASSERT_TRUE(writeFile(sources + c.name, source));

        repair(c.name);

        EXPECT_EQ(globalState.resultNames, c.resultNames);
        EXPECT_EQ(statuses(), c.statuses);
        EXPECT_EQ(globalState.invalidFileCount.load(), c.invalid);
        EXPECT_EQ(globalState.resultCount.load(), c.resultNames.size());
        QStringList present;
        for (const QString& file : filesBelow(work))
            present << file.mid(work.size());
        EXPECT_EQ(present.size(), c.written.size()) << present.join(", ").toStdString();
        for (auto it = c.written.begin(); it != c.written.end(); ++it) {
            const QImage image(work + it.key());
            EXPECT_EQ(image.size(), it.value()) << it.key().toStdString();
        }
        expectCleanEnd({{c.name, source}});
    }
}

// Result records, field by field, for both drivers: (index in file, from an
// embedded stream, output path relative to the work folder, names built).
struct ResultFields {
    uint16_t index;
    uint16_t fromStream;
    QString output;
    uint16_t namesBuilt;
    bool operator==(const ResultFields& o) const
    {
        return index == o.index && fromStream == o.fromStream && output == o.output && namesBuilt == o.namesBuilt;
    }
};

std::ostream& operator<<(std::ostream& out, const ResultFields& r)
{
    return out << "{" << r.index << ", " << r.fromStream << ", " << r.output.toStdString() << ", " << r.namesBuilt
               << "}";
}

// Streams may nest: a photo holding another in its APP1 segment, which holds
// another, and so on. All extractions together copy at most twice the
// source, so of nested streams that each take more than two thirds of the
// file at most two are extracted, however many there are.
TEST_F(RepairFile, NestedStreamsAreExtractedUpToTwiceTheSourceInAll)
{
    const QByteArray small = encodeJpeg(24, 18, 70);
    const QByteArray innermost = encodeJpeg(480, 360, 95);
    QByteArray nested = innermost;
    for (int level = 0; level < 4; ++level)
        nested = small.left(2) + Bytes().segment(0xE1, nested) + small.mid(2);
    // Three small photos in front make the file one of several images.
    const QByteArray source = small + small + small + nested;
    ASSERT_GT(innermost.size() * 3, source.size() * 2);
    ASSERT_TRUE(writeFile(sources + "nested.jpg", source));

    repair("nested.jpg");
    // The main image, the two small photos behind it, and the two outermost
    // nested streams, taken in file order; the three inside them are passed
    // over.
    EXPECT_EQ(globalState.resultNames.size(), 1 + 2 + 2) << globalState.resultNames.join(' ').toStdString();
    expectCleanEnd({{"nested.jpg", source}});
}

TEST_F(RepairFile, ResultRecordsCarryTheirIndexOriginAndOutput)
{
    const QByteArray photo = encodeJpeg(64, 48);
    const QByteArray small = encodeJpeg(16, 12, 80);
    // A first image that lacks its scan, then two sound ones: walked as
    // several images, the first is listed invalid with no output path.
    const QByteArray noScan = Bytes().marker(0xD8).segment(0xDB, QByteArray(1, 0) + testsupport::repeated(1, 64))
                                  .marker(0xD9).data();
    const QString thumbs = QStringLiteral("Thumbnail Repaired///");
    const struct {
        const char* title;
        QByteArray source;
        QStringList names;
        QList<ResultFields> fields;
    } cases[] = {
        {"APP driver", withSegments(photo, {appSegment(0xE1, {small, small})}),
         {"/photo.jpg", "/photo_[T1].jpg", "/photo_[T2].jpg"},
         {{1, 0, "/photo.jpg", 3}, {2, 0, thumbs + "photo_[T1].jpg", 3}, {3, 0, thumbs + "photo_[T2].jpg", 3}}},
        {"APP driver, invalid main image", withoutScan(withSegments(photo, {appSegment(0xE1, {small})})),
         {"/photo.jpg    (Invalid File)", "/photo_[T1].jpg"},
         {{1, 0, "/photo.jpg", 2}, {2, 0, thumbs + "photo_[T1].jpg", 2}}},
        {"stream driver, invalid main image", noScan + photo + small,
         {"/photo.jpg     (Invalid File)", "/photo_[T1].jpg", "/photo_[T2].jpg"},
         {{1, 1, QString(), 0}, {2, 1, thumbs + "photo_[T1].jpg", 1}, {3, 1, thumbs + "photo_[T2].jpg", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        QTemporaryDir caseWork;
        work = caseWork.path() + "/";
        ASSERT_TRUE(writeFile(sources + "photo.jpg", c.source));
        repair("photo.jpg");
        EXPECT_EQ(globalState.resultNames, c.names);
        QList<ResultFields> fields;
        for (const RepairResult* r = globalState.resultHead; r != nullptr; r = r->next) {
            const QString output = r->outputPath.startsWith(work) ? r->outputPath.mid(work.size()) : r->outputPath;
            fields << ResultFields{r->indexInFile, r->fromEmbeddedStream, output, r->namesBuilt};
        }
        EXPECT_EQ(fields, c.fields);
        runstate::clearResults();
    }
}

// Only thumbnail option 2 builds thumbnails: with any other, a photo with a
// thumbnail gives its main image alone and no thumbnail folder.
TEST_F(RepairFile, ThumbnailsOnlyWithTheirOption)
{
    const QByteArray source = withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12)})});
    ASSERT_TRUE(writeFile(sources + "photo.jpg", source));
    for (int option : {0, 1, 3}) {
        SCOPED_TRACE(option);
        SetUp();
        QTemporaryDir caseWork;
        work = caseWork.path() + "/";
        globalState.thumbnailOption = option;
        repair("photo.jpg");
        EXPECT_EQ(globalState.resultNames, QStringList({"/photo.jpg"}));
        ASSERT_NE(globalState.resultHead, nullptr);
        EXPECT_EQ(globalState.resultHead->namesBuilt, 1);
        EXPECT_EQ(filesBelow(work), QStringList({work + "photo.jpg"}));
        EXPECT_FALSE(QFileInfo::exists(work + "Thumbnail Repaired"));
    }
}

// The save entry names the thumbnails whenever an embedded stream was found
// and thumbnails are wanted, also when it counted none: the folder is made
// and the first name built; with a stream count of 0 no thumbnail is tried.
TEST_F(RepairFile, SaveEntryNamesBeforeTheDriver)
{
    GlobalState& g = globalState;
    g.workFolder = work;
    g.sourceName = "/shot.JPEG";
    g.sourcePath = sources + "shot.JPEG";
    g.embeddedJpegFound = 1;
    SaveFile save;
    save.SaveRepaired();
    EXPECT_EQ(save.thumbnailCount, 0);
    EXPECT_EQ(g.thumbName1, QStringLiteral("/shot_[T1].jpeg"));
    EXPECT_EQ(g.thumbPath1, work + "Thumbnail Repaired///shot_[T1].jpeg");
    EXPECT_TRUE(QFileInfo(work + "Thumbnail Repaired").isDir());
    EXPECT_EQ(g.outputPath, work + "/shot.JPEG");
    // The source does not exist: its scan recorded nothing, so it is invalid.
    EXPECT_EQ(g.resultNames, QStringList({"/shot.JPEG    (Invalid File)"}));
    EXPECT_EQ(g.resultHead->namesBuilt, 2);
    runstate::clearResults();

    SetUp();
    QTemporaryDir second;
    g.workFolder = second.path() + "/";
    g.sourceName = "/shot.jpg";
    g.thumbnailOption = 1;
    g.embeddedJpegFound = 1;
    g.thumbName1.clear();
    SaveFile plain;
    plain.SaveRepaired();
    EXPECT_TRUE(g.thumbName1.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(second.path() + "/Thumbnail Repaired"));
    EXPECT_EQ(g.resultHead->namesBuilt, 1);
    runstate::clearResults();
    g.embeddedJpegFound = 0;
}

// Images one behind the other at different qualities: each stream's tables
// are matched on its own, so every one comes out with its own pixels (a
// damaged table mended from its own image's tables), also right after a
// source whose three one-table DQTs filled every fingerprint.
TEST_F(RepairFile, EachStreamKeepsItsOwnTables)
{
    const QString threeTables = sources + "three.jpg";
    ASSERT_TRUE(largejpeg::write(threeTables, 48, 32, 60, 3));
    const QByteArray first = encodeJpeg(40, 30, 70);
    const QByteArray second = encodeJpeg(32, 24, 80);
    const QByteArray third = encodeJpeg(24, 18, 75);
    // The second image's luminance table has one garbled value: matched
    // afresh, it gets its built-in table back.
    QByteArray damagedSecond = second;
    const qsizetype luminance = damagedSecond.indexOf(QByteArray::fromHex("ffdb004300"));
    ASSERT_GE(luminance, 0);
    damagedSecond[luminance + 5 + 20] = 0;
    ASSERT_TRUE(writeFile(sources + "trio.jpg", first + damagedSecond + third));

    for (bool afterThreeTables : {false, true}) {
        SCOPED_TRACE(afterThreeTables);
        SetUp();
        QTemporaryDir caseWork;
        work = caseWork.path() + "/";
        if (afterThreeTables) {
            repair("three.jpg");
            EXPECT_EQ(QImage(work + "three.jpg"), QImage(threeTables));
        }
        repair("trio.jpg");
        EXPECT_EQ(QImage(work + "trio.jpg"), QImage::fromData(first));
        EXPECT_EQ(QImage(work + "Thumbnail Repaired/trio_[T1].jpg"), QImage::fromData(second));
        EXPECT_EQ(QImage(work + "Thumbnail Repaired/trio_[T2].jpg"), QImage::fromData(third));
    }
}

// What each real photo must give: its result names, their statuses and the
// size of every image written (an empty size: nothing written). A sound photo
// that comes out "(Invalid File)", or a thumbnail that goes missing, fails.
struct RealFixture {
    const char* name;
    QStringList results;
    QList<uint16_t> statuses;
    QList<QSize> sizes;
};

const QList<RealFixture>& realFixtures()
{
    static const QList<RealFixture> fixtures = {
        {"exempi__BlueSquare.jpg", {"/exempi__BlueSquare.jpg", "/exempi__BlueSquare_[T1].jpg", "/exempi__BlueSquare_[T2].jpg"}, {0, 0, 0}, {QSize(360, 216), QSize(160, 96), QSize(160, 96)}},
        {"exif-js__DSCN0614_small.jpg", {"/exif-js__DSCN0614_small.jpg", "/exif-js__DSCN0614_small_[T1].jpg", "/exif-js__DSCN0614_small_[T2].jpg"}, {0, 0, 0}, {QSize(400, 300), QSize(160, 120), QSize(160, 120)}},
        {"exif-parser__starfish.jpg", {"/exif-parser__starfish.jpg", "/exif-parser__starfish_[T1].jpg"}, {0, 0}, {QSize(1278, 720), QSize(320, 192)}},
        {"exif__evil1.jpg", {"/exif__evil1.jpg", "/exif__evil1_[T1].jpg"}, {0, 0}, {QSize(640, 480), QSize(196, 147)}},
        {"golang-1.19-src__video-001.q50.420.jpeg", {"/golang-1.19-src__video-001.q50.420.jpeg"}, {0}, {QSize(150, 103)}},
        {"jhead__xp-stuff2.jpg", {"/jhead__xp-stuff2.jpg", "/jhead__xp-stuff2_[T1].jpg", "/jhead__xp-stuff2_[T2].jpg"}, {0, 0, 0}, {QSize(160, 120), QSize(320, 240), QSize(160, 120)}},
        {"libjpeg-turbo__testimgari.jpg", {"/libjpeg-turbo__testimgari.jpg    (Invalid File)"}, {102}, {QSize()}},
        {"libjpeg-turbo__testorig.jpg", {"/libjpeg-turbo__testorig.jpg"}, {0}, {QSize(227, 149)}},
        {"librust-jpeg-decoder-dev__tower_progressive.jpg", {"/librust-jpeg-decoder-dev__tower_progressive.jpg", "/librust-jpeg-decoder-dev__tower_progressive_[T1].jpg"}, {0, 0}, {QSize(512, 512), QSize(196, 196)}},
        {"pillow__hopper_16bit_qtables.jpg", {"/pillow__hopper_16bit_qtables.jpg"}, {0}, {QSize(128, 128)}},
        {"pillow__hopper_gray.jpg", {"/pillow__hopper_gray.jpg"}, {0}, {QSize(128, 128)}},
        {"pillow__ignore_frame_size.mpo", {"/pillow__ignore_frame_size.mpo", "/pillow__ignore_frame_size_[T1].jpg"}, {0, 0}, {QSize(64, 64), QSize(64, 64)}},
        {"pillow__junk_jpeg_header.jpg", {"/pillow__junk_jpeg_header.jpg"}, {0}, {QSize(1024, 768)}},
        {"pillow__photoshop-200dpi.jpg", {"/pillow__photoshop-200dpi.jpg", "/pillow__photoshop-200dpi_[T1].jpg", "/pillow__photoshop-200dpi_[T2].jpg"}, {0, 0, 0}, {QSize(200, 200), QSize(72, 72), QSize(72, 72)}},
        {"pillow__pil_sample_cmyk.jpg", {"/pillow__pil_sample_cmyk.jpg", "/pillow__pil_sample_cmyk_[T1].jpg", "/pillow__pil_sample_cmyk_[T2].jpg"}, {0, 0, 0}, {QSize(100, 100), QSize(100, 100), QSize(100, 100)}},
        // The second picture of the multi-picture file is not recovered yet.
        {"pillow__sugarshack.mpo", {"/pillow__sugarshack.mpo", "/pillow__sugarshack_[T1].jpg", "/pillow__sugarshack_[T2].jpg"}, {0, 0, 0}, {QSize(640, 480), QSize(160, 120), QSize(640, 480)}},
        {"pillow__truncated_jpeg.jpg", {"/pillow__truncated_jpeg.jpg"}, {0}, {QSize(100, 100)}},
        {"python3-skimage__truncated.jpg", {"/python3-skimage__truncated.jpg    (Invalid File)"}, {102}, {QSize()}},
    };
    return fixtures;
}

// The work folder's path of a result name: thumbnails below "Thumbnail Repaired/".
QString resultPath(const QString& work, const QString& result, bool main)
{
    return work + (main ? QString() : QStringLiteral("Thumbnail Repaired/")) + result.mid(1);
}

TEST_F(RepairFile, RealPhotosGiveTheirPinnedResultsAndLeaveSourcesUntouched)
{
    const QStringList names = testsupport::fixtureImages();
    QStringList pinned;
    for (const RealFixture& f : realFixtures())
        pinned << f.name;
    EXPECT_EQ(names, pinned) << "every real fixture has its line in the table";
    QMap<QString, QByteArray> before;
    for (const QString& name : names) {
        before[name] = readFile(testsupport::fixturePath(name));
        ASSERT_TRUE(writeFile(sources + name, before[name]));
    }
    for (const RealFixture& f : realFixtures()) {
        SCOPED_TRACE(f.name);
        repair(f.name);
        const QStringList results = globalState.resultNames;
        QList<QSize> sizes;
        for (int i = 0; i < results.size(); ++i) {
            const QString path = resultPath(work, results[i], i == 0);
            sizes << (QFileInfo::exists(path) ? QImage(path).size() : QSize());
        }
        EXPECT_EQ(results, f.results);
        EXPECT_EQ(statuses(), f.statuses);
        EXPECT_EQ(sizes, f.sizes);
        runstate::clearResults();
        expectCleanEnd(before);
    }
}

// Sound photos the engine once refused or changed: each comes out under its
// own name and decodes to the source's pixels.
TEST_F(RepairFile, SoundLayoutsComeOutWithTheSourcesPixels)
{
    const char* const layouts[] = {
        "made/gray_optimized.jpg",     // one component, optimized tables
        "made/tables_after_frame.jpg", // DQT segments behind the frame and DHT
        "made/camera_tables.jpg",      // sound tables unlike any built-in one
        "made/rgb_adobe.jpg",          // RGB, as its Adobe segment says
        "made/cmyk_adobe.jpg",         // CMYK stored as YCCK, as its Adobe segment says
    };
    for (const char* layout : layouts) {
        SCOPED_TRACE(layout);
        const QString name = QFileInfo(QString::fromLatin1(layout)).fileName();
        const QByteArray source = readFile(testsupport::fixturePath(layout));
        ASSERT_TRUE(writeFile(sources + name, source));
        repair(name);
        EXPECT_EQ(globalState.resultNames, QStringList{"/" + name});
        EXPECT_EQ(statuses(), QList<uint16_t>{StatusRepaired});
        const QImage expected = QImage::fromData(source);
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(QImage(work + name), expected);
        runstate::clearResults();
    }
}

// Photos whose thumbnails sit in their own APP segments are one image, cut
// short or not: the main image comes out with every thumbnail. Cut behind its
// thumbnails, a photo's main image decodes as far as its scan data goes.
TEST_F(RepairFile, ThumbnailsInTheirOwnSegmentsLeaveTheMainImageWhole)
{
    const QByteArray twoThumbnails = readFile(testsupport::fixturePath("exif-js__DSCN0614_small.jpg"));
    const QByteArray oneThumbnail = readFile(testsupport::fixturePath("exif-parser__starfish.jpg"));
    const QByteArray thumb = encodeJpeg(40, 30, 75);
    // A JFXX thumbnail, a FlashPix one, and a multi-picture segment holding a
    // start of image whose stream never ends there.
    const QByteArray jfxx = Bytes().segment(0xE0, QByteArray("JFXX\0\x10", 6) + thumb);
    const QByteArray mpf = Bytes().segment(0xE2, QByteArray("MPF\0MM\0*", 8) + testsupport::repeated(0x33, 12)
        + Bytes().marker(0xD8).raw({0xFF, 0xDB, 0x00, 0x43}).fill(0x44, 40).data());
    const QByteArray streams = withSegments(encodeJpeg(320, 240), {jfxx, appSegment(0xE2, {thumb}), mpf});
    auto cut = [](const QByteArray& photo, double share) { return photo.left(qsizetype(photo.size() * share)); };
    struct CutCase {
        const char* name;
        QByteArray source;
        QList<QSize> sizes; // main image, thumbnails
    };
    const CutCase cases[] = {
        {"two.jpg", twoThumbnails.chopped(2), {QSize(400, 300), QSize(160, 120), QSize(160, 120)}},
        {"two90.jpg", cut(twoThumbnails, 0.9), {QSize(400, 300), QSize(160, 120), QSize(160, 120)}},
        {"one.jpg", oneThumbnail.chopped(2), {QSize(1278, 720), QSize(320, 192)}},
        {"streams.jpg", streams, {QSize(320, 240), QSize(40, 30), QSize(40, 30)}},
        {"streams-cut.jpg", streams.chopped(2), {QSize(320, 240), QSize(40, 30), QSize(40, 30)}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(sources + c.name, c.source));
        repair(c.name);
        const QStringList results = globalState.resultNames;
        ASSERT_EQ(results.size(), c.sizes.size()) << results.join(" | ").toStdString();
        EXPECT_EQ(results[0], "/" + QString::fromLatin1(c.name));
        EXPECT_EQ(statuses(), QList<uint16_t>(c.sizes.size(), StatusRepaired));
        for (int i = 0; i < results.size(); ++i)
            EXPECT_EQ(QImage(resultPath(work, results[i], i == 0)).size(), c.sizes[i]) << i;
        runstate::clearResults();
    }
    // Whole, the photo holding the streams decodes to its own pixels.
    EXPECT_EQ(QImage(work + "streams.jpg"), QImage::fromData(streams));
}

TEST_F(RepairFile, DeletedSourceGivesNothingAndResetsTheEngine)
{
    ASSERT_TRUE(writeFile(sources + "gone.jpg", encodeJpeg(32, 24)));
    QFile::remove(sources + "gone.jpg");
    globalState.appendedImageFound = 1;
    repair("gone.jpg");
    EXPECT_TRUE(globalState.resultNames.isEmpty());
    EXPECT_EQ(globalState.resultHead, nullptr);
    EXPECT_EQ(globalState.appendedImageFound, 0);
    EXPECT_EQ(filesBelow(work), QStringList());
    expectCleanEnd({});
}

TEST_F(RepairFile, StopRequestWritesNothing)
{
    const QByteArray source = withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12)})});
    ASSERT_TRUE(writeFile(sources + "photo.jpg", source));
    runstate::requestStop();
    repair("photo.jpg");
    EXPECT_TRUE(globalState.resultNames.isEmpty());
    EXPECT_EQ(filesBelow(work), QStringList());
    expectCleanEnd({{"photo.jpg", source}});
}

TEST_F(RepairFile, StandingAnswersStopTheWork)
{
    // A "cancel" or "skip" answer standing when a source starts means no
    // output for it; the scratch folder is still wiped.
    const QByteArray source = withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12)})});
    const QByteArray three = trio();
    ASSERT_TRUE(writeFile(sources + "photo.jpg", source));
    ASSERT_TRUE(writeFile(sources + "trio.jpg", three));
    for (int* answer : {&globalState.cancelled, &globalState.skipFile, &globalState.skipAllFiles}) {
        for (const char* name : {"photo.jpg", "trio.jpg"}) {
            SetUp();
            *answer = 1;
            repair(name);
            EXPECT_TRUE(globalState.resultNames.isEmpty()) << name;
            EXPECT_EQ(filesBelow(work), QStringList()) << name;
            expectCleanEnd({{"photo.jpg", source}, {"trio.jpg", three}});
            *answer = 0;
        }
    }
}

// The main image is listed all the same, marked not written, so that its
// thumbnails would follow it.
TEST_F(RepairFile, OutputThatCannotBeWrittenIsListedAsNotWritten)
{
    const QByteArray source = withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12)})});
    ASSERT_TRUE(writeFile(sources + "photo.jpg", source));
    work = sourceDir.path() + "/missing/";
    repair("photo.jpg");
    EXPECT_EQ(globalState.resultNames, QStringList({"/photo.jpg"}));
    EXPECT_EQ(statuses(), QList<uint16_t>({StatusNotWritten}));
    EXPECT_FALSE(QFileInfo::exists(work));
    expectCleanEnd({{"photo.jpg", source}});
}

TEST_F(RepairFile, SourceInTheWorkFolderIsNeverOverwritten)
{
    const QByteArray source = encodeJpeg(64, 48);
    sources = work;
    ASSERT_TRUE(writeFile(sources + "photo.jpg", source));
    repair("photo.jpg");
    expectCleanEnd({{"photo.jpg", source}});
}

TEST_F(RepairFile, NameAsLongAsTheFileSystemAllowsIsWritten)
{
    const QString name = QString(246, QLatin1Char('n')) + ".jpg"; // "_[T1]" makes 255
    const QByteArray source = withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12)})});
    ASSERT_TRUE(writeFile(sources + name, source));
    repair(name);
    EXPECT_EQ(statuses(), QList<uint16_t>({StatusRepaired, StatusRepaired}));
    EXPECT_EQ(QImage(work + name).size(), QSize(64, 48));
    EXPECT_EQ(QImage(work + "Thumbnail Repaired/" + globalState.resultNames.value(1).mid(1)).size(), QSize(16, 12));
    expectCleanEnd({{name, source}});
}

TEST_F(RepairFile, SecondSourceStartsClean)
{
    const QByteArray first = trio();
    const QByteArray second = encodeJpeg(64, 48);
    ASSERT_TRUE(writeFile(sources + "first.jpg", first));
    ASSERT_TRUE(writeFile(sources + "second.jpg", second));
    repair("first.jpg");
    repair("second.jpg");
    EXPECT_EQ(globalState.resultNames, QStringList({"/second.jpg"}));
    EXPECT_EQ(QImage(work + "second.jpg").size(), QSize(64, 48));
    EXPECT_EQ(globalState.resultCount.load(), 4);
    expectCleanEnd({{"first.jpg", first}, {"second.jpg", second}});
}

TEST_F(RepairFile, HundredAndFiftyMegapixelPhotoIsRepairedAndSaved)
{
    // A medium-format or stitched photo: beyond what a whole-picture decode
    // of 4 bytes a pixel may allocate. Made in the test, removed with it.
    ASSERT_TRUE(largejpeg::write(sources + "large.jpg", 15000, 10000, 60));
    repair("large.jpg");
    EXPECT_EQ(globalState.resultNames, QStringList({"/large.jpg"}));
    EXPECT_EQ(statuses(), QList<uint16_t>({StatusRepaired}));
    EXPECT_EQ(QImageReader(work + "large.jpg").size(), QSize(15000, 10000));
    EXPECT_TRUE(decodecheck::decodes(work + "large.jpg"));
    expectCleanEnd({});
    QFile::remove(sources + "large.jpg");
    QFile::remove(work + "large.jpg");
}

TEST(ThumbnailNames, ThumbnailNamesFollowTheSourceEnding)
{
    const QList<QPair<QString, QString>> cases = {
        {"/photo.jpg", "/photo_[T1].jpg"},   {"/photo.JPEG", "/photo_[T1].jpeg"},
        {"/photo.jpeg", "/photo_[T1].jpeg"}, {"/photo.Jpeg", "/photo_[T1].jpeg"},
        {"/photo.JpEg", "/photo._[T1].jpg"}, {"/a", "_[T1].jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(thumbnailnames::name(c.first, 1), c.second) << c.first.toStdString();
    EXPECT_EQ(thumbnailnames::name("/photo.jpg", 3), QStringLiteral("/photo_[T3].jpg"));
}

// Writes that fail part way: the image is listed, marked not written,
// nothing cut off is kept, and the failure names the file and the reason.
// Repairs the source with every write past limit bytes refused, as on a
// full disk.
void repairWithin(const QString& source, const QString& work, int64_t limit)
{
    testsupport::FileSizeLimit cut(limit);
    (void)repairSource(source, work);
}

// The photo's main image is listed not written, no file of it is left
// anywhere, and the one failure names it with a full disk as the reason.
void expectReportedAndNothingKept(const QString& name, const QString& work)
{
    const GlobalState& g = globalState;
    EXPECT_EQ(g.resultNames, QStringList({"/" + name}));
    ASSERT_NE(g.resultHead, nullptr);
    EXPECT_EQ(g.resultHead->status, StatusNotWritten);
    EXPECT_EQ(g.resultHead->next, nullptr);
    ASSERT_EQ(g.writeFailures.size(), 1);
    EXPECT_EQ(g.writeFailures[0].fileName, name);
    EXPECT_EQ(platform::failureReason(g.writeFailures[0].io.error), platform::failureReason(ENOSPC));
    EXPECT_EQ(filesBelow(work), QStringList());
    EXPECT_EQ(filesBelow(scratchFolder()), QStringList());
}

TEST_F(RepairFile, WriteCutOutputCutShortIsNotKept)
{
    const QByteArray photo = testsupport::encodeJpeg(400, 300);
    ASSERT_GT(photo.size(), 8192);
    ASSERT_TRUE(testsupport::writeFile(sources + "photo.jpg", photo));

    repairWithin(sources + "photo.jpg", work, 4096);

    expectReportedAndNothingKept("photo.jpg", work);
}

// A rebuild larger than the scratch files' memory goes to the disk; cut
// there, it still decodes (a premature end is only a warning), and the
// output, exactly as long as the cut rebuild, fits under the same limit.
TEST_F(RepairFile, WriteCutScratchCutShortIsNotTakenForTheImage)
{
    ASSERT_TRUE(largejpeg::write(sources + "big.jpg", 4000, 3000, 100));
    ASSERT_GT(QFileInfo(sources + "big.jpg").size(), scratchfiles::kMemoryLimit);

    repairWithin(sources + "big.jpg", work, scratchfiles::kMemoryLimit + (512 << 10));

    expectReportedAndNothingKept("big.jpg", work);
}

TEST(WriteFailureReason, IsWordedForTheUser)
{
    EXPECT_EQ(platform::failureReason(EFBIG), platform::failureReason(ENOSPC));
    EXPECT_EQ(platform::failureReason(EROFS), "the disk is read-only");
    EXPECT_EQ(platform::failureReason(EACCES), "permission denied");
    EXPECT_EQ(platform::failureReason(ENOENT), "no such file or directory");
    EXPECT_EQ(platform::failureReason(ELOOP), "too many levels of symbolic links");
    EXPECT_EQ(platform::failureReason(ENOEXEC), "exec format error");
}

// Every reason speaks in one voice, lower-case, the system's words too; only
// a first word that is an acronym keeps its capitals.
TEST(WriteFailureReason, EveryReasonIsLowerCase)
{
    for (int error = 1; error < 134; ++error) {
        const QString reason = platform::failureReason(error);
        ASSERT_GT(reason.size(), 1) << error;
        const QString firstWord = reason.section(QLatin1Char(' '), 0, 0);
        EXPECT_TRUE(!reason.at(0).isUpper() || firstWord == firstWord.toUpper()) << reason.toStdString();
    }
}

// The system's words for an errno of no everyday reason are English in
// every locale, as the rest of each message is: a user never reads a reason
// in another language than the words around it.
TEST(WriteFailureReason, TheSystemsWordsAreTheSameInEveryLocale)
{
    const updatetest::GermanLocale german;
    if (!german.active())
        GTEST_SKIP() << "no German locale could be made here";
    ASSERT_NE(QString::fromLocal8Bit(std::strerror(ESTALE)), QStringLiteral("Stale file handle"));
    const struct {
        int error;
        const char* words;
    } cases[] = {
        {ESTALE, "stale file handle"},
        {ECONNRESET, "connection reset by peer"},
        {EHOSTUNREACH, "no route to host"},
        {4242, "unknown error 4242"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::failureReason(c.error).toStdString(), c.words) << c.error;
}

} // namespace
