// Extracts one thumbnail of an APP segment into a file of its own.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/EmbeddedStream.h"
#include "engine/state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/jpg_repair.h"

using embeddedstream::copyStream;
using embeddedstream::holdsStream;

void SaveFile::ExtractThumbnail(FILE* out, int thumbnailIndex)
{
    bytecopy::InputFile source(globalState.sourcePath);
    if (!source)
        return;

    // The first record, in list order, whose kind still has a thumbnail to give.
    for (const SegmentRecord* record = globalState.segmentHead; record != nullptr; record = record->next) {
        int* counter = nullptr;
        if (imagestart::is(record, markercode::APP1) && app1Thumbnails > 0 && holdsStream(record, thumbnailIndex))
            counter = &app1Thumbnails;
        else if (imagestart::is(record, markercode::APP2) && app2Thumbnails > 0 && holdsStream(record, thumbnailIndex))
            counter = &app2Thumbnails;
        else if (imagestart::is(record, markercode::APP13) && app13Thumbnails > 0)
            counter = &app13Thumbnails; // taken whatever its slot holds
        else if (imagestart::opensStream(record) && streamThumbnails > 0 && holdsStream(record, thumbnailIndex))
            counter = &streamThumbnails;
        if (counter == nullptr)
            continue;
        --*counter;
        copyStream(source.get(), record, thumbnailIndex, out);
        return;
    }
}
