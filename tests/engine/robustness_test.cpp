// Hostile sources that once made the repair of one file grow without bound.

#include "engine/RunState.h"
#include "state/GlobalState.h"
#include "state/RepairResult.h"
#include "engine/SaveFile.h"
#include "state/SegmentRecord.h"
#include "tests/support/TestSupport.h"
#include "engine/jpg_repair.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::Bytes;
using testsupport::repeated;

class Robustness : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetRunState();
        path = dir.path() + "/overlap.jpg";
    }
    void TearDown() override { runstate::idle(); }

    // The steps of jpg_repair::RepairFile up to and including the save entry,
    // without the reset behind them, so the lists the drivers leave show.
    void scanAndSave()
    {
        GlobalState& g = globalState;
        g.workFolder = dir.path() + "/work/";
        ASSERT_TRUE(QDir().mkpath(g.workFolder));
        g.sourcePath = path;
        g.sourceName = "/overlap.jpg";
        ASSERT_TRUE(testsupport::scanFile(path, &jpg_repair::ScanSourceFile));
        SaveFile save;
        save.SaveRepaired();
    }

    QTemporaryDir dir;
    QString path;
};

// Image headers one behind the other, each opening a stream that runs to the
// one end of image behind a long run of FF bytes. Every thumbnail pass
// extracts and rescans the run and lists each of its bytes as a bad marker.
// Kept from one pass to the next, those lists added up to streams times run
// length: a few megabytes of such a file asked for gigabytes.
TEST_F(Robustness, OverlappingStreamsLeaveNoBadMarkersBehindTheirPasses)
{
    const QByteArray header = Bytes()
                                  .marker(0xD8)
                                  .segment(0xDB, QByteArray(1, 0) + repeated(1, 64))
                                  .segment(0xC4, QByteArray(1, 0) + QByteArray(1, 1) + repeated(0, 16))
                                  .segment(0xC0, QByteArray("\x08\x00\x08\x00\x08\x01\x01\x11\x00", 9))
                                  .segment(0xDA, QByteArray("\x01\x01\x00\x00\x3f\x00", 6))
                                  .raw({0x12, 0x34});
    const QByteArray small = Bytes().marker(0xD8).segment(0xDB, QByteArray(1, 0) + repeated(1, 64)).marker(0xD9);
    const int images = 4;
    ASSERT_TRUE(testsupport::writeFile(path,
        header.repeated(images) + repeated(0xFF, 4096) + Bytes().marker(0xD9).data() + small + small));

    scanAndSave();

    const GlobalState& g = globalState;
    EXPECT_EQ(g.multiStreamFile, 1);
    // The main image and one thumbnail for each further stream were tried.
    EXPECT_EQ(g.resultNames.size(), images + 2);
    EXPECT_EQ(g.badMarkerHead, nullptr);
    EXPECT_EQ(g.streamSegmentHead, nullptr);
}

// The streams a source walked as several images gives its passes, in list
// order, as (start, length).
QList<QPair<int64_t, int64_t>> streamsFound()
{
    QList<QPair<int64_t, int64_t>> streams;
    for (const SegmentRecord* r = globalState.segmentHead; r != nullptr; r = r->next) {
        if (r->beginsStream == 1)
            streams.append({r->startAt(0), r->lengthAt(0)});
    }
    return streams;
}

// Images with a camera's thumbnail and preview count as several images in a
// row; a start of image inside an APP segment that has not ended by the
// segment's end stops there, and gives nothing, instead of running on over
// the photo behind it.
TEST_F(Robustness, StubThumbnailGivesNoMoreThanItsSegment)
{
    const QByteArray photo = testsupport::encodeJpeg(64, 48);
    const QByteArray thumbnail = testsupport::encodeJpeg(16, 12, 80);
    const QByteArray stub("\xFF\xD8\xFF\xDB\x00\x43\x00\x00", 8);
    const QByteArray stubSegment = Bytes().segment(0xE1, stub);
    const QByteArray source = photo.left(2) + Bytes().segment(0xE1, QByteArray("Exif\0\0", 6) + thumbnail).data()
        + Bytes().segment(0xE2, QByteArray("MPF\0", 4) + thumbnail).data() + stubSegment + stubSegment
        + photo.mid(2);
    ASSERT_TRUE(testsupport::writeFile(path, source));

    scanAndSave();

    const int64_t firstStub = source.indexOf(stub);
    const int64_t thumbnailAt = source.indexOf(thumbnail);
    ASSERT_EQ(globalState.multiStreamFile, 1);
    const QList<QPair<int64_t, int64_t>> expected = {{0, source.size()},
        {thumbnailAt, thumbnail.size()}, {source.indexOf(thumbnail, thumbnailAt + 1), thumbnail.size()},
        {firstStub, 0}, {firstStub + stubSegment.size(), 0}};
    // The drivers' passes have freed nothing of the main list yet: the
    // records are as the scan left them.
    EXPECT_EQ(streamsFound(), expected);
    EXPECT_EQ(globalState.resultNames,
        QStringList({"/overlap.jpg", "/overlap_[T1].jpg", "/overlap_[T2].jpg"}));
}

// Unfinished images in a row all find the one end behind the last of them;
// each ends where the next begins, so every byte is extracted once, not once
// for every image in front of it.
TEST_F(Robustness, UnfinishedImagesEndWhereTheNextBegins)
{
    const QByteArray small = testsupport::encodeJpeg(16, 12, 80);
    const QByteArray unfinished = Bytes().marker(0xD8).segment(0xDB, QByteArray(1, 0) + repeated(1, 64))
                                      .fill(0x11, 1024 - 71).data();
    ASSERT_TRUE(testsupport::writeFile(path, small + small + small + unfinished.repeated(3)
        + Bytes().marker(0xD9).data()));

    scanAndSave();

    const int64_t s = small.size();
    EXPECT_EQ(streamsFound(), (QList<QPair<int64_t, int64_t>>{{0, s}, {s, s}, {2 * s, s},
        {3 * s, 1024}, {3 * s + 1024, 1024}, {3 * s + 2048, 1026}}));
}

// Thousands of streams mean thousands of thumbnail passes: a stop request
// ends them. The main image's own rescan stops at once too, so it is not
// judged at all: no result, and not counted invalid (the source reads as
// stopped).
TEST_F(Robustness, StopRequestEndsTheStreamPasses)
{
    const QByteArray image = testsupport::encodeJpeg(32, 24);
    ASSERT_TRUE(testsupport::writeFile(path, (image + QByteArray(8, 0)).repeated(5)));
    GlobalState& g = globalState;
    // Apart from the source, which would refuse the main image's name: only
    // the stop may keep the images unwritten.
    g.workFolder = dir.path() + "/work/";
    ASSERT_TRUE(QDir().mkpath(g.workFolder));
    g.sourcePath = path;
    g.sourceName = "/overlap.jpg";
    ASSERT_TRUE(testsupport::scanFile(path, &jpg_repair::ScanSourceFile));
    ASSERT_EQ(g.multiStreamFile, 1);
    ASSERT_EQ(g.embeddedJpegFound, 1);

    // The counts the save entry leaves for five images (a start and an end
    // each), then a stop mid-driver.
    SaveFile save;
    save.streamMarkers = 10;
    save.streamThumbnails = save.thumbnailCount = 5;
    runstate::requestStop();
    save.RepairWithEmbeddedStream();

    EXPECT_EQ(g.resultNames, QStringList());
    EXPECT_EQ(g.invalidFileCount, 0);
    EXPECT_TRUE(g.writeFailures.isEmpty());
    EXPECT_TRUE(QDir(g.workFolder).isEmpty());
}

// A named pipe under a photo's name is no source: opening it to read would
// wait for a writer that never comes. Should the open wait all the same, the
// helper releases it, so the test fails on the result rather than hanging.
TEST_F(Robustness, NamedPipeIsNoSource)
{
    const QByteArray pipe = (dir.path() + "/pipe.jpg").toUtf8();
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread releaser([&] {
        while (!done) {
            const int fd = open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    GlobalState& g = globalState;
    g.workFolder = dir.path() + "/";
    g.sourcePath = QString::fromUtf8(pipe);
    g.sourceName = "/pipe.jpg";
    jpg_repair().RepairFile(g.sourcePath);
    done = true;
    releaser.join();

    EXPECT_TRUE(g.resultNames.isEmpty());
    EXPECT_EQ(g.resultHead, nullptr);
    EXPECT_EQ(g.currentFile, nullptr);
}

} // namespace
