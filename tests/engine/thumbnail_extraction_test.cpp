// SaveFile::ExtractThumbnail: which record gives the thumbnail, what it copies
// and what it counts down.

#include "tests/engine/ExtractionHarness.h"

using namespace extractionharness;
using namespace testsupport;

namespace {

// The lengths sit one below, at and one above multiples of 1024 and 65536, plus one large odd
// length, so a copy that goes wrong at a size boundary shows up in the bytes.
TEST_F(Extraction, CopiesStreamsWhateverTheirSizeByteForByte)
{
    for (int length : {1, 1023, 1024, 1025, 2048, 2049, 65536, 65537, 150001}) {
        // Each length starts from a fresh run state, so this pass's record is the only one;
        // otherwise the earlier record, appended first, would be taken again.
        resetRunState();
        appendRecord(0xE1, {{500, length}});
        save.app1Thumbnails = 1;
        const QByteArray out = written([&](FILE* f) { (void)save.ExtractThumbnail(f, 0); });
        EXPECT_EQ(out, source.mid(500, length)) << length;
        // Each thumbnail taken counts its kind's counter down by one, here from 1 to 0.
        EXPECT_EQ(save.app1Thumbnails, 0);
    }
}

TEST_F(Extraction, StreamRunningPastTheSourceEndsWithIt)
{
    // The stream claims 50000 bytes from 190000; the expected output, source.mid(190000), is just
    // what the source holds from there, with nothing added.
    appendRecord(0xE1, {{190000, 50000}});
    save.app1Thumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 0); }), source.mid(190000));
}

TEST_F(Extraction, TakesFirstRecordWhoseKindHasAThumbnailInTheSlot)
{
    // Slot 1 is a record's second stream: this record has only one, so the search passes it over,
    // even though its kind is counted.
    appendRecord(0xE1, {{100, 50}});          // slot 1 empty: passed over
    appendRecord(0xE1, {{100, 50}, {300, 40}}); // taken
    appendRecord(0xE2, {{100, 50}, {600, 40}});
    save.app1Thumbnails = 1;
    save.app2Thumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 1); }), source.mid(300, 40));
    EXPECT_EQ(save.app1Thumbnails, 0);
    // Only the kind whose record gave the thumbnail is counted down; the APP2 counter stays at 1.
    EXPECT_EQ(save.app2Thumbnails, 1);
    // APP1 is used up: the next call takes the APP2 record.
    EXPECT_EQ(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 1); }), source.mid(600, 40));
    EXPECT_EQ(save.app2Thumbnails, 0);
    // Nothing left to give: nothing written.
    EXPECT_TRUE(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 1); }).isEmpty());
}

TEST_F(Extraction, App13TakenByItsCounterAlone)
{
    // An APP13 record is taken as soon as its counter is above zero, even with no stream in the
    // slot: nothing is written, yet the counter falls from 2 to 1.
    appendRecord(0xED);               // no stream in the slot
    appendRecord(0xED, {{200, 30}});
    save.app13Thumbnails = 2;
    EXPECT_TRUE(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 0); }).isEmpty());
    EXPECT_EQ(save.app13Thumbnails, 1);
}

TEST_F(Extraction, StreamBehindFurtherStartOfImageNeedsItsFlag)
{
    // The first start-of-image record, at offset 0 with length 0, is the main image; only a later
    // one flagged 1 gives a stream, so the record at 700 is skipped.
    appendRecord(0xD8, {{0, 0}});
    appendRecord(0xD8, {{700, 90}}, 0); // not flagged as beginning a stream
    appendRecord(0xD8, {{900, 90}}, 1);
    save.streamThumbnails = 1;
    EXPECT_EQ(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 0); }), source.mid(900, 90));
    EXPECT_EQ(save.streamThumbnails, 0);
}

TEST_F(Extraction, UnopenableSourceWritesNothingAndCountsNothing)
{
    appendRecord(0xE1, {{100, 50}});
    save.app1Thumbnails = 1;
    // With the source path pointing at no file, nothing is written and the counter keeps its 1.
    globalState.sourcePath = dir.filePath("missing.jpg");
    EXPECT_TRUE(written([&](FILE* f) { (void)save.ExtractThumbnail(f, 0); }).isEmpty());
    EXPECT_EQ(save.app1Thumbnails, 1);
}

} // namespace
