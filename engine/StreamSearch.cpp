// Searches a segment's bytes for the start of an embedded JPEG stream.

#include "engine/StreamSearch.h"

#include "state/GlobalState.h"
#include "engine/MarkerCodes.h"
#include "state/SegmentRecord.h"

#include <algorithm>
#include <vector>

using namespace markercode;

namespace {

using ffwalk::kLeave;

// A search looks inside one scan, which heeds the stop request itself.
template <typename Step>
int64_t walkFF(BlockReader& reader, int64_t from, int64_t to, Step step)
{
    return ffwalk::walk<ffwalk::Stop::Ignored>(reader, from, to, step);
}

bool isEoi(BlockReader& r, int64_t p) { return r.at(p + 1) == EOI; }

bool isAppHop(unsigned code) { return code == APP1 || code == APP2 || code == APP13; }

// p holds FF D8; inside an APP segment, is it followed by a marker with a
// plausible length for a thumbnail's header?
bool limitedStartAccepted(BlockReader& r, int64_t p)
{
    return r.at(p + 2) == 0xFF && acceptsLengthLimited(r.at(p + 3), r.u16(p + 4));
}

bool hopEvent(BlockReader& r, int64_t p)
{
    const unsigned code = r.at(p + 1);
    return code == EOI || isAppHop(code);
}

// Entry k of the tables; false when all entries are in use, in which case
// the search stores and counts nothing more.
bool openEntry(SegmentRecord& record, int64_t start)
{
    if (int(record.streamStart.size()) >= SegmentRecord::kMaxStreams)
        return false;
    record.streamStart.push_back(start);
    record.streamLength.push_back(0);
    return true;
}

// Closes the open entry; true when the tables are now full.
bool closeEntry(SegmentRecord& record, int64_t end)
{
    const int64_t length = end - record.streamStart.back() + 2;
    record.streamLength.back() = length;
    if (length > 0)
        globalState.embeddedJpegFound = 1;
    return int(record.streamStart.size()) >= SegmentRecord::kMaxStreams;
}

} // namespace

ScanSession::ScanSession(FILE* walkFile, FILE* searchFile) : walk(walkFile), search(searchFile) {}

void ScanSession::useLast(int64_t last)
{
    if (last == cachedLast_)
        return;
    cachedLast_ = last;
    starts_.clear();
    ends_.clear();
    hopEvents_.clear();
    hopEventEnds_.clear();
}

void ScanSession::segmentSearch(SegmentRecord& record, uint16_t& counter, int64_t from, int64_t last)
{
    // A window needs both bytes inside the file to be FF D8 or FF D9.
    const int64_t scanEnd = std::min(last + 1, search.size() - 1);
    bool open = false;
    walkFF(search, from, scanEnd, [&](int64_t p) {
        const unsigned code = search.at(p + 1);
        if (code == SOI && !open) {
            if (limitedStartAccepted(search, p)) {
                if (!openEntry(record, p))
                    return kLeave;
                ++counter;
                open = true;
            }
            return p + 2;
        }
        if (code == EOI && open) {
            const bool full = closeEntry(record, p);
            ++counter;
            open = false;
            if (full)
                return kLeave;
        }
        return p + 1;
    });
}

void ScanSession::fileSearch(SegmentRecord& record, int64_t from, int64_t last, StreamSearchExtent extent,
    AppSegments appSegments)
{
    const bool firstStreamOnly = extent == StreamSearchExtent::FirstStream;
    const bool skipAppSegments = appSegments == AppSegments::HopOver;
    useLast(last);
    if (skipAppSegments && firstStreamOnly) {
        firstStreamSkippingApp(record, from, last);
        return;
    }
    // The walk is: the next accepted FF D8 (a rejected one is passed two
    // bytes on, but its D8 could not start a window anyway), then the first
    // FF D9 two bytes or more behind it (with hops over APP segments where
    // asked), and again behind that.
    for (int64_t x = from;;) {
        const int64_t start = starts_.next(search, x, last, streamStartAt);
        if (start < 0 || !openEntry(record, start))
            return;
        ++record.soiMarkers;
        record.beginsStream = 1;
        int64_t end = skipAppSegments ? openStreamEnd(start + 2, last) : -1;
        // No end behind the hops (a damaged length can hop past it): the
        // first FF D9 ends the stream, as without hops.
        if (end < 0)
            end = ends_.next(search, start + 2, last, isEoi);
        if (end < 0)
            return;
        const bool full = closeEntry(record, end);
        ++record.soiMarkers;
        if (firstStreamOnly || full)
            return;
        x = end + 1;
    }
}

int64_t ScanSession::nextEnd(int64_t from, int64_t last)
{
    useLast(last);
    return ends_.next(search, from, last, isEoi);
}

void ScanSession::firstStreamSkippingApp(SegmentRecord& record, int64_t from, int64_t last)
{
    // Until a stream opens; normally the record's own FF D8 opens it at once.
    const int64_t scanEnd = std::min(last + 1, search.size() - 1);
    const int64_t start = walkFF(search, from, scanEnd, [&](int64_t p) {
        const unsigned code = search.at(p + 1);
        if (code == SOI)
            return streamStartAt(search, p) ? kLeave : p + 2;
        if (isAppHop(code))
            return p + int64_t(search.u16(p + 2)) + 2;
        return p + 1;
    });
    if (start >= scanEnd)
        return;
    openEntry(record, start);
    ++record.soiMarkers;
    record.beginsStream = 1;
    const int64_t end = openStreamEnd(start + 2, last);
    if (end < 0)
        return;
    closeEntry(record, end);
    ++record.soiMarkers;
}

int64_t ScanSession::openStreamEnd(int64_t x, int64_t last)
{
    // Only FF D9 and the APP markers steer this walk. Walks from different
    // starts that reach the same such marker go on alike, so each marker's
    // outcome is remembered.
    std::vector<int64_t> path;
    int64_t end = -1;
    for (;;) {
        const int64_t event = hopEvents_.next(search, x, last, hopEvent);
        if (event < 0)
            break;
        const auto known = hopEventEnds_.find(event);
        if (known != hopEventEnds_.end()) {
            end = known->second;
            break;
        }
        path.push_back(event);
        if (search.at(event + 1) == EOI) {
            end = event;
            break;
        }
        x = event + int64_t(search.u16(event + 2)) + 2;
    }
    for (int64_t event : path)
        hopEventEnds_[event] = end;
    return end;
}
