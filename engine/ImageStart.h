#pragma once

#include "SegmentRecord.h"

namespace imagestart {

// True when the record holds the marker FF code.
inline bool is(const SegmentRecord* record, unsigned char code)
{
    return record != nullptr && record->marker[0] == 0xFF && record->marker[1] == code;
}

// Where the writer and the marker check start on the main list. Image index 1,
// unless an appended image was found, names a thumbnail whose records the
// scanner put behind the source's own: the walk passes over the first image
// (to its first SOI, on to the first SOS, on to the first EOI) and starts
// behind it, or finds nothing. Every other index starts at the head.
const SegmentRecord* startRecord(const SegmentRecord* head, int imageIndex);

} // namespace imagestart
