// SaveFile::CheckMarkers and CheckStreamMarkers: whether an image's records
// hold what a decoder needs.

#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "engine/SaveFile.h"
#include "state/SegmentRecord.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace testsupport;

namespace {

using RecordList = std::vector<std::pair<int, int>>; // marker code, length

// Creates one record per (code, length) pair with marker bytes FF code, all tagged with the same
// scanId, and appends them in the given order.
void appendRecords(SegmentRecord*& head, SegmentRecord*& tail, const RecordList& records, uint32_t scanId = 1)
{
    for (const auto& [code, length] : records) {
        auto* record = new SegmentRecord;
        record->marker[0] = 0xFF;
        record->marker[1] = static_cast<unsigned char>(code);
        record->length = static_cast<uint16_t>(length);
        // The test passes scanId 1 for the source's records and 2 for the thumbnail's, so both sit
        // in one list but count as different scans.
        record->scanId = scanId;
        enginelist::append(head, tail, record);
    }
}

// Each row feeds one CheckMarkers call: selector goes to sofTableSelector3, oneTableCount to
// oneTableDqtCount and appendedImageFound to the global flag of that name, with defaults 0xFF, 0
// and 0.
struct CheckCase {
    const char* name;
    RecordList records;
    RecordList thumbnail; // records of a later scan, behind the source's
    int imageIndex;
    int expected;
    int selector = 0xFF;
    int oneTableCount = 0;
    int appendedImageFound = 0;
};

// Lets gtest print the case name in failure messages instead of a dump of the struct.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// A complete image: SOI, a 132-byte DQT, a frame, a 418-byte DHT, a scan and EOI; the cases below
// use length 132 as a two-table DQT and 67 as a one-table DQT.
const RecordList kMainImage = {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}, {0xD9, 0}};

class MarkerCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    // Records go into the lists in globalState, which every test shares, so the state is cleared
    // on both sides of each case.
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }
};

TEST_P(MarkerCheck, Result)
{
    const CheckCase& c = GetParam();
    appendRecords(globalState.segmentHead, globalState.segmentTail, c.records, 1);
    // The thumbnail records are appended behind the source's in the same list, so an index of 1
    // has to pass over the scan-1 records.
    appendRecords(globalState.segmentHead, globalState.segmentTail, c.thumbnail, 2);
    globalState.sofTableSelector3 = static_cast<unsigned char>(c.selector);
    globalState.oneTableDqtCount = c.oneTableCount;
    globalState.appendedImageFound = c.appendedImageFound;
    SaveFile save;
    EXPECT_EQ(save.CheckMarkers(c.imageIndex), c.expected);
}

// Only what comes before the scan counts: a DHT after SOS fails but a zero-length DQT after it
// passes, and zero length fails DD, C1 and C4 but not FE. With selector 1, two one-table DQTs pass
// and three fail, while selector 5 accepts three. Index 1 over a single image fails unless
// appendedImageFound is set, and in that case, as with index 2, the check starts at the head.
const CheckCase kCases[] = {
    {"TablesFrameBeforeScan", {{0xD8, 0}, {0xE0, 16}, {0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}, {0xD9, 0}}, {}, 0, 1},
    {"ScanBeforeItsHuffmanTable", {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xDA, 12}, {0xC4, 418}, {0xD9, 0}}, {}, 0, 0},
    {"TableOrderDoesNotMatter", {{0xC4, 418}, {0xDB, 132}, {0xC2, 17}, {0xDA, 12}}, {}, 0, 1},
    {"NoStartOrEndOfImageNeeded", {{0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1},
    {"NoScan", {{0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xD9, 0}}, {}, 0, 0},
    {"EmptyList", {}, {}, 0, 0},
    {"ZeroLengthRestartInterval", {{0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDD, 0}, {0xDA, 12}}, {}, 0, 0},
    {"ZeroLengthComment", {{0xDB, 132}, {0xFE, 0}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1},
    {"ZeroLengthFrame", {{0xDB, 132}, {0xC1, 0}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 0},
    {"ZeroLengthHuffmanTable", {{0xDB, 132}, {0xC0, 17}, {0xC4, 0}, {0xDA, 12}}, {}, 0, 0},
    {"ZeroLengthTableAfterScan", {{0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}, {0xDB, 0}}, {}, 0, 1},
    {"SelectorOneTwoTables", {{0xDB, 67}, {0xDB, 67}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1, 1, 2},
    {"SelectorOneThreeTables", {{0xDB, 67}, {0xDB, 67}, {0xDB, 67}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 0, 1, 3},
    {"SelectorFiveAnyCount", {{0xDB, 67}, {0xDB, 67}, {0xDB, 67}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1, 5, 3},
    {"TwoTableSegmentAnySelector", {{0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1, 0, 0},
    {"ThumbnailAfterMainImageChecksOnlyThumbnail",
     kMainImage, {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xDA, 12}, {0xD9, 0}}, 1, 0},
    {"IndexZeroChecksMainImage",
     kMainImage, {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xDA, 12}, {0xD9, 0}}, 0, 1},
    {"CompleteThumbnailBehindBrokenMainImage", {{0xD8, 0}, {0xDA, 12}, {0xD9, 0}}, kMainImage, 1, 1},
    // A source without its scan, or cut short before its end, is still
    // passed over as a whole.
    {"ThumbnailBehindMainImageWithoutScan", {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xD9, 0}}, kMainImage, 1, 1},
    {"ThumbnailBehindTruncatedMainImage", {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}}, kMainImage, 1, 1},
    {"IndexOneOverOneImage", kMainImage, {}, 1, 0},
    {"IndexOneWithAppendedImageStartsAtHead", kMainImage, {}, 1, 1, 0xFF, 0, 1},
    {"IndexTwoStartsAtHead", kMainImage, {}, 2, 1},
    // Kinds seen in an earlier image count for a later one.
    {"KindsCarryAcrossImages", {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xD9, 0}, {0xD8, 0}, {0xC4, 418}, {0xDA, 12}}, {}, 0, 1},
};

// Names each instantiated test after its case so a failure shows, for example,
// Cases/MarkerCheck.NoScan.
INSTANTIATE_TEST_SUITE_P(Cases, MarkerCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamMarkerCheck, WalksTheEmbeddedStreamList)
{
    resetRunState();
    SaveFile save;
    // An empty stream list gives 0.
    EXPECT_EQ(save.CheckStreamMarkers(1), 0); // empty list
    appendRecords(globalState.segmentHead, globalState.segmentTail, kMainImage);
    EXPECT_EQ(save.CheckStreamMarkers(1), 0); // the main list is not looked at
    appendRecords(globalState.streamSegmentHead, globalState.streamSegmentTail,
                  {{0xD8, 0}, {0xDB, 132}, {0xC0, 17}, {0xC4, 418}, {0xDA, 12}});
    // The argument is not an image index: the list is always walked from its head.
    EXPECT_EQ(save.CheckStreamMarkers(1), 1);
    resetRunState();
}

} // namespace
