// SaveFile::ExtractEmbeddedStream: one image of a multi-image source rescanned
// and copied into a file of its own.

#include "tests/engine/ExtractionHarness.h"

using namespace extractionharness;
using namespace testsupport;

namespace {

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

    EXPECT_EQ(written([&](FILE* f) { (void)save.ExtractEmbeddedStream(f, 2); }), images[2]);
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

    EXPECT_TRUE(written([&](FILE* f) { (void)save.ExtractEmbeddedStream(f, 0); }).isEmpty());
    EXPECT_EQ(save.streamThumbnails, 0);
    ASSERT_NE(globalState.streamSegmentHead, nullptr);
    EXPECT_EQ(globalState.streamSegmentHead->offset, 12);
}

} // namespace
