// The marker check: whether an image holds a DQT, a frame and a DHT before
// its SOS.

#include "engine/SaveFile.h"

#include "state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/MarkerCodes.h"

namespace {

// Walks the records until an SOS is accepted: 1 when a DQT, a frame (SOF0 to
// SOF2) and a DHT all came before it, 0 at the first segment whose length is
// unusable or when the list ends first. Records after the accepted SOS are
// not looked at.
int checkImage(const SegmentRecord* record)
{
    // One-table DQT segments must come in the number the frame's third
    // component needs: one for selector 0, two for 1, three for 2.
    const int selector = globalState.sofTableSelector3;
    const int oneTableCount = globalState.oneTableDqtCount;
    bool dqtSeen = false;
    bool frameSeen = false;
    bool dhtSeen = false;

    for (; record != nullptr; record = record->next) {
        if (record->marker[0] != 0xFF)
            continue;
        switch (record->marker[1]) {
        case markercode::DQT:
            if (record->length == 0)
                return 0;
            if (record->length == 67 && selector <= 2 && oneTableCount != selector + 1)
                return 0;
            dqtSeen = true;
            break;
        case markercode::SOF0:
        case markercode::SOF1:
        case markercode::SOF2:
            if (record->length == 0)
                return 0;
            frameSeen = true;
            break;
        case markercode::DHT:
            if (record->length == 0)
                return 0;
            dhtSeen = true;
            break;
        case markercode::DRI:
            if (record->length == 0)
                return 0;
            break;
        case markercode::SOS:
            if (dqtSeen && frameSeen && dhtSeen)
                return 1;
            break;
        default:
            break;
        }
    }
    return 0;
}

} // namespace

int SaveFile::CheckMarkers(int imageIndex)
{
    return checkImage(imagestart::startRecord(globalState.segmentHead, imageIndex));
}

int SaveFile::CheckStreamMarkers(int /*unused*/)
{
    return checkImage(globalState.streamSegmentHead);
}
