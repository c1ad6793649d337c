#pragma once

#include "engine/MarkerCodes.h"
#include "state/SegmentRecord.h"

namespace imagestart {

// True when the record holds the marker FF code.
inline bool is(const SegmentRecord* record, unsigned char code)
{
    return record != nullptr && record->marker[0] == 0xFF && record->marker[1] == code;
}

// A start-of-image record whose own search found a stream start: one image of
// a source walked as several, or a stream behind the source's own image.
inline bool opensStream(const SegmentRecord* record)
{
    return is(record, markercode::SOI) && record->beginsStream == 1;
}

// Where the writer and the marker check start on the main list. Image index 1,
// unless an appended image was found, names a thumbnail whose records a later
// scan put behind the source's own: the walk passes over every record of the
// source's scan and starts at the first record of another scan, or finds
// nothing. Telling the images apart by their scan, rather than by walking to
// the first SOI, SOS and EOI, keeps a thumbnail whose source lacks its SOS or
// its EOI (a truncated photo) from being passed over with it. Every other
// index starts at the head.
const SegmentRecord* startRecord(const SegmentRecord* head, int imageIndex);

} // namespace imagestart
