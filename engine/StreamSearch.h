#pragma once

#include "engine/BlockReader.h"
#include "engine/FFWalk.h"
#include "engine/MarkerCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>

struct SegmentRecord;

// How far a start-of-image record's search over the file goes: its first
// stream only, or every stream behind it.
enum class StreamSearchExtent { FirstStream, EveryStream };

// Whether that search hops over APP1, APP2 and APP13 segments (so a stream
// ends at its own end marker, not at its thumbnail's) or searches inside them.
enum class AppSegments { HopOver, SearchInside };

// p holds FF D8, then FF and a marker that may open a stream right behind it.
inline bool streamStartAt(BlockReader& reader, int64_t p)
{
    return reader.at(p) == 0xFF && reader.at(p + 1) == markercode::SOI && reader.at(p + 2) == 0xFF
        && markercode::isStreamStartFollower(reader.at(p + 3));
}

// Answers "first position at or after x, up to last, where the window
// matches" and remembers every stretch it has scanned, so that searches
// starting at many nearby positions (one per recorded start-of-image marker)
// scan each byte of the file once in all instead of once per search.
class GapCache {
public:
    void clear() { gaps_.clear(); }

    // match(reader, p) is asked only at positions holding FF. Returns the
    // position, or -1 when no window up to last matches.
    template <typename Match>
    int64_t next(BlockReader& reader, int64_t x, int64_t last, Match match)
    {
        if (x > last)
            return -1;
        // A stretch [from, answer] has no match before answer, and answer is
        // the first match at or after from (last + 1 for none). Any stretch
        // that covers x has the same answer as the nearest one starting at or
        // before x, so that one alone needs checking.
        auto after = gaps_.upper_bound(x);
        if (after != gaps_.begin()) {
            auto covering = std::prev(after);
            if (x <= covering->second)
                return covering->second > last ? -1 : covering->second;
        }
        const int64_t stop = after == gaps_.end() ? last + 1 : std::min(after->first, last + 1);
        int64_t answer = after == gaps_.end() ? last + 1 : after->second;
        const int64_t found = ffwalk::walk<ffwalk::Stop::Ignored>(
            reader, x, stop, [&](int64_t p) { return match(reader, p) ? ffwalk::kLeave : p + 1; });
        if (found < stop)
            answer = found;
        gaps_.emplace_hint(after, x, answer);
        return answer > last ? -1 : answer;
    }

private:
    std::map<int64_t, int64_t> gaps_;
};

// Reading buffers and search memo shared by one scan and the recorder calls
// it makes. Everything here only speeds up the walks and searches: their
// results are the same as a byte-by-byte walk's.
class ScanSession {
public:
    // walkFile: the stream the scanner walks; searchFile: the one the
    // recorder reads (GlobalState::currentFile). Usually the same.
    ScanSession(FILE* walkFile, FILE* searchFile);

    BlockReader walk;
    BlockReader search;

    // Segment search of an APP1, APP2 or APP13 record: windows from `from`
    // to `last`, stream starts by the length-limited follower rule.
    void segmentSearch(SegmentRecord& record, uint16_t& counter, int64_t from, int64_t last);
    // The two searches of start-of-image records over the rest of the file
    // (plain follower rule), counted in SegmentRecord::soiMarkers.
    void fileSearch(SegmentRecord& record, int64_t from, int64_t last, StreamSearchExtent extent,
        AppSegments appSegments);
    // The first FF D9 at or after from, up to last; -1 when there is none.
    int64_t nextEnd(int64_t from, int64_t last);

private:
    void useLast(int64_t last);
    void firstStreamSkippingApp(SegmentRecord& record, int64_t from, int64_t last);
    // End of the stream opened before x, walking with hops over APP1, APP2
    // and APP13 segments; -1 when none up to last.
    int64_t openStreamEnd(int64_t x, int64_t last);

    int64_t cachedLast_ = -1;
    GapCache starts_;
    GapCache ends_;
    GapCache hopEvents_;
    std::map<int64_t, int64_t> hopEventEnds_;
};
