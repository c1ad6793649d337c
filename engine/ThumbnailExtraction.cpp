// Extracts one thumbnail of an APP segment into a file of its own.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/EmbeddedStream.h"
#include "state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/jpg_repair.h"

using embeddedstream::copyStream;
using embeddedstream::holdsStream;

platform::IoOutcome SaveFile::ExtractThumbnail(FILE* out, int thumbnailIndex)
{
    bytecopy::InputFile source(globalState.sourcePath);
    if (!source)
        return platform::IoOutcome::ok();

    // The counter of the record's kind when the record still has a
    // thumbnail to give in that slot.
    auto counterFor = [this](const SegmentRecord* record, int slot) -> int* {
        if (imagestart::is(record, markercode::APP1) && app1Thumbnails > 0 && holdsStream(record, slot))
            return &app1Thumbnails;
        if (imagestart::is(record, markercode::APP2) && app2Thumbnails > 0 && holdsStream(record, slot))
            return &app2Thumbnails;
        if (imagestart::is(record, markercode::APP13) && app13Thumbnails > 0)
            return &app13Thumbnails; // taken whatever its slot holds
        if (imagestart::opensStream(record) && streamThumbnails > 0 && holdsStream(record, slot))
            return &streamThumbnails;
        return nullptr;
    };
    auto take = [&](const SegmentRecord* record, int slot, int* counter) {
        --*counter;
        return copyStream(source.get(), record, slot, out);
    };

    // The first record, in list order, whose kind still has a thumbnail to give.
    for (const SegmentRecord* record = globalState.segmentHead; record != nullptr; record = record->next) {
        if (int* counter = counterFor(record, thumbnailIndex))
            return take(record, thumbnailIndex, counter);
    }
    // Two segments of one kind with one thumbnail each: the second pass asks
    // for a second stream that neither holds. It takes the first stream of
    // the next record of that kind whose thumbnail has not been given yet:
    // as many records of the kind as it has given are passed over.
    if (thumbnailIndex == 0)
        return platform::IoOutcome::ok();
    const struct {
        unsigned char code;
        int markers;
        int left;
    } kinds[] = {{markercode::APP1, app1Markers, app1Thumbnails}, {markercode::APP2, app2Markers, app2Thumbnails}};
    for (const auto& kind : kinds) {
        int given = kind.markers / 2 - kind.left;
        for (const SegmentRecord* record = globalState.segmentHead; record != nullptr; record = record->next) {
            if (!imagestart::is(record, kind.code) || !holdsStream(record, 0))
                continue;
            if (given-- > 0)
                continue;
            if (int* counter = counterFor(record, 0))
                return take(record, 0, counter);
        }
    }
    return platform::IoOutcome::ok();
}
