// The segment recorder: one marker a scanner keeps becomes one record at the
// tail of a segment list, with the embedded streams its search finds and the
// table bookkeeping the later repair steps read.

#include "engine/jpg_repair.h"

#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "engine/MarkerCodes.h"
#include "engine/StreamSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

using namespace markercode;

namespace {

// The first 25 values, in stored order, of the quantization table that
// begins at tableByte of a DQT head read from the marker on.
void keepFingerprint(int slot, const unsigned char* dqtHead, int tableByte)
{
    std::memcpy(globalState.quantFingerprints[slot], dqtHead + tableByte + 1, 25);
}

// The quantization table selector the marker check counts one-table DQT
// segments against, from the frame header that begins (at its length field)
// at header. A frame of three or more components gives its third component's
// selector; a smaller frame its highest selector, since byte 16 then lies
// beyond the frame, in whatever segment follows. A frame without components
// gives a value no count rule applies to.
unsigned char frameTableSelector(BlockReader& reader, int64_t header)
{
    const int components = reader.at(header + 7);
    if (components >= 3)
        return reader.at(header + 16);
    if (components == 0)
        return 0xFF;
    unsigned char highest = 0;
    for (int c = 0; c < components; ++c)
        highest = std::max(highest, reader.at(header + 10 + 3 * c));
    return highest;
}

void keepTables(BlockReader& reader, const SegmentRecord& record, int64_t markerOffset, int dhtSeen)
{
    GlobalState& g = globalState;
    if (record.marker[0] != 0xFF)
        return;
    const unsigned code = record.marker[1];
    if (code == SOF0 || code == SOF1 || code == SOF2) {
        g.sofTableSelector3 = frameTableSelector(reader, markerOffset + 2);
    } else if (code == DQT) {
        // Every table is taken as 64 one-byte values; identifiers are not read.
        unsigned char head[160];
        switch (record.length) {
        case 132:
        case 197:
            reader.read(markerOffset, head, int(sizeof head));
            keepFingerprint(0, head, 4);
            keepFingerprint(1, head, 69);
            if (record.length == 197)
                keepFingerprint(2, head, 134);
            break;
        case 67:
            ++g.oneTableDqtCount;
            if (g.oneTableDqtCount >= 1 && g.oneTableDqtCount <= 3) {
                reader.read(markerOffset, head, int(sizeof head));
                keepFingerprint(g.oneTableDqtCount - 1, head, 4);
            }
            break;
        default:
            break;
        }
    } else if (code == DHT && dhtSeen) {
        ++g.dhtSegmentCount;
    }
}

} // namespace

void jpg_repair::RecordSegment(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block,
    int64_t markerOffset)
{
    RecordInto(head, tail, block, markerOffset, SegmentList::Main);
}

void jpg_repair::RecordStreamSegment(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block,
    int64_t markerOffset)
{
    RecordInto(head, tail, block, markerOffset, SegmentList::EmbeddedStream);
}

void jpg_repair::RecordInto(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block,
    int64_t markerOffset, SegmentList list)
{
    GlobalState& g = globalState;
    const bool streamList = list == SegmentList::EmbeddedStream;
    SegmentRecord*& first = streamList ? firstStreamSegment : firstSegment;
    SegmentRecord*& fresh = streamList ? newStreamSegment : newSegment;
    SegmentRecord*& previous = streamList ? prevStreamSegment : prevSegment;
    first = fresh = previous = nullptr;

    if (streamList && g.restoreFileSize == 1)
        g.fileSize = g.savedFileSize;
    // Once the user stops the pass the main list grows no further; a list
    // that is still empty still takes its first record.
    if (!streamList && head != nullptr && g.repairRunning.load() != 1)
        return;
    if (scanRecordCount >= SegmentRecord::kMaxRecordsPerScan)
        return;

    // Within a scan, read through its buffers and memo; otherwise through a
    // session of this one call.
    std::optional<ScanSession> ownSession;
    ScanSession* session = activeScan;
    if (session == nullptr || session->search.file() != g.currentFile)
        session = &ownSession.emplace(nullptr, g.currentFile);

    auto record = std::make_unique<SegmentRecord>();
    record->marker[0] = block[0];
    record->marker[1] = block[1];
    record->offset = markerOffset + 2;
    record->scanId = currentScanId;

    const unsigned length = unsigned(block[2]) << 8 | block[3];
    // Compared as 64-bit values: a length reaching the end of the file or
    // past it is stored as 0.
    const uint16_t ruledLength = int64_t(length) < g.fileSize - markerOffset ? uint16_t(length) : 0;
    const bool isFF = block[0] == 0xFF;
    const unsigned code = block[1];

    if (isFF && code == EOI) {
        // end-of-image record: length 0, nothing else
    } else if (isFF && code == SOI && secondSoiSeen == 0 && g.multiStreamFile == 0) {
        // plain start-of-image record
    } else if (isFF && (code == APP1 || code == APP2)) {
        record->length = ruledLength;
        session->segmentSearch(*record, code == APP1 ? record->app1Markers : record->app2Markers, markerOffset,
            markerOffset + length);
    } else if (isFF && code == APP13) {
        // Reaches two windows past the segment, so an FF D9 in the two bytes
        // right after it still closes a stream opened inside.
        record->length = ruledLength;
        session->segmentSearch(*record, record->app13Markers, markerOffset, markerOffset + length + 2);
    } else if (isFF && code == SOI && g.multiStreamFile == 0) {
        // second-start record: every stream in the rest of the file
        record->length = ruledLength;
        // Each stream passes over its own APP1, APP2 and APP13 segments: an
        // appended image that carries a thumbnail ends at its own end marker,
        // not at its thumbnail's.
        session->fileSearch(*record, markerOffset, g.fileSize, StreamSearchExtent::EveryStream, AppSegments::HopOver);
    } else if (isFF && code == SOI) {
        // stream-file start record: this image's own stream
        record->length = ruledLength;
        const int64_t last = streamSearchLast >= 0 ? std::min(streamSearchLast, g.fileSize) : g.fileSize;
        session->fileSearch(*record, markerOffset, last, StreamSearchExtent::FirstStream,
            streamList ? AppSegments::SearchInside : AppSegments::HopOver);
    } else {
        record->length = ruledLength;
        keepTables(session->search, *record, markerOffset, dhtSeen);
    }

    if (!enginelist::appendNoting(head, tail, record.get(), first, fresh, previous))
        return;
    record.release(); // owned by the list now
    ++scanRecordCount;
}
