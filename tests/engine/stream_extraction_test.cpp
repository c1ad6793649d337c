#include "engine/state/EngineLists.h"
#include "engine/state/GlobalState.h"
#include "engine/SaveFile.h"
#include "engine/state/SegmentRecord.h"
#include "tests/support/TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

using namespace testsupport;

namespace {

QByteArray randomBytes(int count, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(count, 0);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    return bytes;
}

SegmentRecord* appendRecord(int code, std::vector<std::pair<int64_t, int64_t>> streams = {}, int beginsStream = 0)
{
    auto* record = new SegmentRecord;
    record->marker[0] = 0xFF;
    record->marker[1] = static_cast<unsigned char>(code);
    for (const auto& [start, length] : streams) {
        record->streamStart.push_back(start);
        record->streamLength.push_back(length);
    }
    record->beginsStream = static_cast<uint16_t>(beginsStream);
    enginelist::append(globalState.segmentHead, globalState.segmentTail, record);
    return record;
}

class Extraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRunState();
        ASSERT_TRUE(dir.isValid());
        source = randomBytes(200000, 7);
        globalState.sourcePath = dir.filePath("source.jpg");
        ASSERT_TRUE(writeFile(globalState.sourcePath, source));
        outPath = dir.filePath("out.jpg");
    }
    void TearDown() override
    {
        resetRunState();
        globalState.sourcePath.clear();
        globalState.rebuiltTempPath.clear();
        globalState.copyLength = 0;
    }

    // Runs op on a fresh "wb+" output and returns what it holds afterwards.
    QByteArray written(const std::function<void(FILE*)>& op) { return writtenThrough(outPath, op); }

    QTemporaryDir dir;
    QByteArray source;
    QString outPath;
    SaveFile save;
};

TEST_F(Extraction, CopiesStreamsWhateverTheirSizeByteForByte)
{
    for (int length : {1, 1023, 1024, 1025, 2048, 2049, 65536, 65537, 150001}) {
        resetRunState();
        appendRecord(0xE1, {{500, length}});
        save.app1Thumbnails = 1;
        const QByteArray out = written([&](FILE* f) { save.ExtractThumbnail(f, 0); });
        EXPECT_EQ(out, source.mid(500, length)) << length;
        EXPECT_EQ(save.app1Thumbnails, 0);
    }
}

TEST_F(Extraction, StreamRunningPastTheSourceEndsWithIt)
{
    appendRecord(0xE1, {{190000, 50000}});
    save.app1Thumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { save.ExtractThumbnail(f, 0); }), source.mid(190000));
}

TEST_F(Extraction, TakesFirstRecordWhoseKindHasAThumbnailInTheSlot)
{
    appendRecord(0xE1, {{100, 50}});          // slot 1 empty: passed over
    appendRecord(0xE1, {{100, 50}, {300, 40}}); // taken
    appendRecord(0xE2, {{100, 50}, {600, 40}});
    save.app1Thumbnails = 1;
    save.app2Thumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { save.ExtractThumbnail(f, 1); }), source.mid(300, 40));
    EXPECT_EQ(save.app1Thumbnails, 0);
    EXPECT_EQ(save.app2Thumbnails, 1);
    // APP1 is used up: the next call takes the APP2 record.
    EXPECT_EQ(written([&](FILE* f) { save.ExtractThumbnail(f, 1); }), source.mid(600, 40));
    EXPECT_EQ(save.app2Thumbnails, 0);
    // Nothing left to give: nothing written.
    EXPECT_TRUE(written([&](FILE* f) { save.ExtractThumbnail(f, 1); }).isEmpty());
}

TEST_F(Extraction, App13TakenByItsCounterAlone)
{
    appendRecord(0xED);               // no stream in the slot
    appendRecord(0xED, {{200, 30}});
    save.app13Thumbnails = 2;
    EXPECT_TRUE(written([&](FILE* f) { save.ExtractThumbnail(f, 0); }).isEmpty());
    EXPECT_EQ(save.app13Thumbnails, 1);
}

TEST_F(Extraction, StreamBehindFurtherStartOfImageNeedsItsFlag)
{
    appendRecord(0xD8, {{0, 0}});
    appendRecord(0xD8, {{700, 90}}, 0); // not flagged as beginning a stream
    appendRecord(0xD8, {{900, 90}}, 1);
    save.streamThumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { save.ExtractThumbnail(f, 0); }), source.mid(900, 90));
    EXPECT_EQ(save.streamThumbnails, 0);
}

TEST_F(Extraction, UnopenableSourceWritesNothingAndCountsNothing)
{
    appendRecord(0xE1, {{100, 50}});
    save.app1Thumbnails = 1;
    globalState.sourcePath = dir.filePath("missing.jpg");
    EXPECT_TRUE(written([&](FILE* f) { save.ExtractThumbnail(f, 0); }).isEmpty());
    EXPECT_EQ(save.app1Thumbnails, 1);
}

TEST_F(Extraction, EmbeddedStreamPassesOverRecordsAndRecordsItsStart)
{
    // Three images in a row, each starting a stream of its own.
    const QByteArray images[3] = {encodeJpeg(16, 16, 90), encodeJpeg(24, 16, 80), encodeJpeg(16, 24, 70)};
    source = Bytes().fill(0x11, 5).raw(images[0]).raw(images[1]).raw(images[2]).data();
    ASSERT_TRUE(writeFile(globalState.sourcePath, source));
    int64_t start = 5;
    for (const QByteArray& image : images) {
        appendRecord(0xD8, {{start, image.size()}}, 1);
        start += image.size();
    }
    globalState.multiStreamFile = 1; // the only sources this extraction serves
    globalState.savedFileSize = source.size();
    globalState.fileSize = 3;
    save.streamThumbnails = 3;

    EXPECT_EQ(written([&](FILE* f) { save.ExtractEmbeddedStream(f, 2); }), images[2]);
    EXPECT_EQ(save.streamThumbnails, 2);
    // The rescan recorded the stream's start of image, and found its end.
    const SegmentRecord* record = globalState.streamSegmentHead;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->next, nullptr);
    EXPECT_EQ(record->marker[1], 0xD8);
    EXPECT_EQ(record->offset, 5 + images[0].size() + images[1].size() + 2);
    EXPECT_EQ(record->lengthAt(0), images[2].size());
    EXPECT_EQ(globalState.fileSize, source.size());
    EXPECT_EQ(globalState.restoreFileSize, 0);
    EXPECT_EQ(globalState.currentFile, nullptr);
}

TEST_F(Extraction, EmbeddedStreamWithNothingToTakeRescansFromTheStart)
{
    const QByteArray image = encodeJpeg(16, 16, 90);
    source = Bytes().raw({0xFF, 0xD8, 0x00}).fill(0x22, 7).raw(image).data(); // FF D8 00: no stream start
    ASSERT_TRUE(writeFile(globalState.sourcePath, source));
    globalState.multiStreamFile = 1;
    globalState.savedFileSize = source.size();
    save.streamThumbnails = 0;
    appendRecord(0xD8, {{10, image.size()}}, 1);

    EXPECT_TRUE(written([&](FILE* f) { save.ExtractEmbeddedStream(f, 0); }).isEmpty());
    EXPECT_EQ(save.streamThumbnails, 0);
    ASSERT_NE(globalState.streamSegmentHead, nullptr);
    EXPECT_EQ(globalState.streamSegmentHead->offset, 12);
}

TEST_F(Extraction, FileCopies)
{
    globalState.rebuiltTempPath = dir.filePath("rebuilt.jpg");
    const QByteArray rebuilt = randomBytes(2049, 11);
    ASSERT_TRUE(writeFile(globalState.rebuiltTempPath, rebuilt));

    EXPECT_EQ(written([&](FILE* f) { save.CopyFileTo(f); }), rebuilt);

    struct { int64_t copyLength; int expected; } ranges[] = {{0, 0}, {-5, 0}, {1024, 1024}, {2049, 2049}, {5000, 2049}};
    for (const auto& r : ranges) {
        globalState.copyLength = r.copyLength;
        EXPECT_EQ(written([&](FILE* f) { save.CopyRangeTo(f); }), rebuilt.left(r.expected)) << r.copyLength;
    }

    globalState.rebuiltTempPath = dir.filePath("missing.jpg");
    globalState.copyLength = 100;
    EXPECT_TRUE(written([&](FILE* f) { save.CopyFileTo(f); }).isEmpty());
    EXPECT_TRUE(written([&](FILE* f) { save.CopyRangeTo(f); }).isEmpty());
}

} // namespace
