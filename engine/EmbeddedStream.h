#pragma once

#include "engine/ByteCopy.h"
#include "platform/IoOutcome.h"
#include "state/SegmentRecord.h"

#include <cstdio>

namespace embeddedstream {

// Slot k of a record's stream tables names a stream that ended.
inline bool holdsStream(const SegmentRecord* record, int slot)
{
    return record->lengthAt(slot) > 0 && record->startAt(slot) != 0;
}

// Copies the stream of slot k, FF D8 to FF D9, out of the source into out
// from offset 0. An empty slot copies nothing.
inline platform::IoOutcome copyStream(FILE* source, const SegmentRecord* record, int slot, FILE* out)
{
    const int64_t start = record->startAt(slot);
    const int64_t length = record->lengthAt(slot);
    if (start > 0 && length > 0)
        return bytecopy::copyRange(source, start, out, 0, length);
    return platform::IoOutcome::ok();
}

} // namespace embeddedstream
