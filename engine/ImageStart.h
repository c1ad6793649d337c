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

// The image indexes that SaveFile::WriteRepaired and SaveFile::CheckMarkers
// take: where on the main list the image's records begin.
// The source's main image: the head.
constexpr int kMainImage = 0;
// A thumbnail whose records a later scan put behind the source's own.
constexpr int kThumbnailBehindSource = 1;
// A thumbnail scanned into a list of its own: the head, as for the main image.
// The drivers scan every thumbnail so, and pass this index.
constexpr int kThumbnailOnItsOwn = 2;

// Where the writer and the marker check start on the main list. For
// kThumbnailBehindSource, unless an appended image was found, the walk passes
// over every record of the source's scan and starts at the first record of
// another scan, or finds nothing. Telling the images apart by their scan,
// rather than by walking to the first SOI, SOS and EOI, keeps a thumbnail
// whose source lacks its SOS or its EOI (a truncated photo) from being passed
// over with it. Every other index starts at the head.
const SegmentRecord* startRecord(const SegmentRecord* head, int imageIndex);

} // namespace imagestart
