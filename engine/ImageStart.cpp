#include "ImageStart.h"

#include "GlobalState.h"

namespace imagestart {

const SegmentRecord* startRecord(const SegmentRecord* head, int imageIndex)
{
    if (imageIndex != 1 || globalState.appendedImageFound != 0)
        return head;
    const SegmentRecord* record = head;
    for (unsigned char code : {0xD8, 0xDA, 0xD9}) {
        while (record != nullptr && !is(record, code))
            record = record->next;
    }
    return record != nullptr ? record->next : nullptr;
}

} // namespace imagestart
