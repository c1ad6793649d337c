// The scanner's small services: the bad-marker list, file reads, the reset
// of the engine's lists and table matching, and the start of a scan.

#include "engine/jpg_repair.h"

#include "engine/ReadFailure.h"
#include "engine/TableMatching.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

jpg_repair::jpg_repair() = default;
jpg_repair::~jpg_repair() = default;

void jpg_repair::BeginScan()
{
    // The counter is static and atomic, so every jpg_repair object on any thread draws from it and
    // no two scans share an id. The pre-increment gives the first scan 1, never the 0 that a fresh
    // object holds.
    static std::atomic<uint32_t> lastScanId{0};
    currentScanId = ++lastScanId;
    scanRecordCount = 0;
    scanBadMarkerCount = 0;
    dqtSeen = dhtSeen = secondSoiSeen = 0;
    streamSearchLast = -1;
}

void jpg_repair::AppendBadMarker(BadMarkerNode*& head, BadMarkerNode*& tail, int64_t offset)
{
    // The three notes are cleared before the cap check, so an append that is refused leaves them
    // null.
    firstBadMarker = nullptr;
    newBadMarker = nullptr;
    prevBadMarker = nullptr;
    // Once kMaxPerScan nodes have been made in this scan, further offsets are dropped without a
    // note.
    if (scanBadMarkerCount >= BadMarkerNode::kMaxPerScan)
        return;
    auto node = std::make_unique<BadMarkerNode>();
    node->offset = offset;
    node->scanId = currentScanId;
    if (!enginelist::appendNoting(head, tail, node.get(), firstBadMarker, newBadMarker, prevBadMarker))
        return;
    // The node is released only after appendNoting succeeded; on failure the unique_ptr deletes
    // it.
    node.release(); // owned by the list now
    ++scanBadMarkerCount;
}

void jpg_repair::ReadAt(FILE* file, int64_t offset, unsigned char* buffer, int length)
{
    if (length <= 0)
        return;
    // Zero-filling comes first, so each early return (null file, negative offset, failed seek)
    // hands back zeros.
    std::memset(buffer, 0, size_t(length));
    if (file == nullptr || offset < 0)
        return;
    if (fseeko(file, off_t(offset), SEEK_SET) != 0) {
        readfailure::note(errno);
        return;
    }
    // A short read keeps the bytes it got, with zeros after them, unless readfailure::check
    // returns true, which clears the whole buffer.
    if (fread(buffer, 1, size_t(length), file) < size_t(length) && readfailure::check(file))
        std::memset(buffer, 0, size_t(length));
}

void jpg_repair::ResetState()
{
    GlobalState& g = globalState;
    enginelist::free(g.segmentHead, g.segmentCursor);
    enginelist::free(g.badMarkerHead, g.badMarkerCursor);
    // Nulling the pointer after fclose keeps a later reset from closing the stream twice.
    if (g.currentFile != nullptr) {
        fclose(g.currentFile);
        g.currentFile = nullptr;
    }
    tablematching::reset();
}

void jpg_repair::FreeStreamSegments()
{
    enginelist::free(globalState.streamSegmentHead, globalState.streamSegmentCursor);
}
