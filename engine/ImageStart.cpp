// Where an image of a source begins in the segment list.

#include "engine/ImageStart.h"

#include "state/GlobalState.h"

namespace imagestart {

const SegmentRecord* startRecord(const SegmentRecord* head, int imageIndex)
{
    if (imageIndex != kThumbnailBehindSource || globalState.appendedImageFound != 0 || head == nullptr)
        return head;
    const SegmentRecord* record = head;
    while (record != nullptr && record->scanId == head->scanId)
        record = record->next;
    return record;
}

} // namespace imagestart
