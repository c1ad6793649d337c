#pragma once

// The walk from one FF byte to the next that every marker scanner and stream
// search makes: only an FF byte can start a marker, so the bytes between two
// of them are passed over in one memchr run (BlockReader::findFF).

#include "engine/BlockReader.h"
#include "engine/StopRequest.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ffwalk {

// Whether a walk heeds the user's stop request as it goes (the scanners,
// which may cross a whole file) or leaves that to the scan around it (the
// stream searches inside one).
enum class Stop { Heeded, Ignored };

// What a step returns to end the walk at the FF byte it was given.
constexpr int64_t kLeave = std::numeric_limits<int64_t>::min();
// What a walk returns when the stop request ended it.
constexpr int64_t kStopped = -1;

// Bytes a memchr run may cover between two polls of the stop request; only
// FF bytes change anything, so every poll in between would see the same.
constexpr int64_t kPollStride = int64_t(1) << 20;

// The first FF at or after p before `to`; `to` when there is none, kStopped
// on a stop request.
template <Stop stop>
int64_t nextFF(BlockReader& reader, int64_t p, int64_t to)
{
    // Past the stream's own end every byte reads as 0.
    const int64_t limit = std::min(to, reader.size());
    while (p < limit) {
        int64_t stride = limit;
        if constexpr (stop == Stop::Heeded) {
            if (stoprequest::seen())
                return kStopped;
            stride = std::min(limit, p + kPollStride);
        }
        const int64_t ff = reader.findFF(p, stride);
        if (ff >= 0)
            return ff;
        p = stride;
    }
    return to;
}

// Calls step(p) at each FF byte in [from, to) that the walk lands on; step
// returns where the walk goes on (behind p), or kLeave. Returns where the
// walk ended: the FF byte a step left at, a position at or past `to` when
// the bytes ran out, or kStopped.
template <Stop stop, typename Step>
int64_t walk(BlockReader& reader, int64_t from, int64_t to, Step step)
{
    int64_t p = from;
    while (p < to) {
        p = nextFF<stop>(reader, p, to);
        if (p == kStopped)
            return kStopped;
        if (p >= to)
            break;
        const int64_t next = step(p);
        if (next == kLeave)
            return p;
        p = next;
    }
    return p;
}

} // namespace ffwalk
