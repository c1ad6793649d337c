#include "SaveFile.h"

#include "ByteCopy.h"
#include "EmbeddedStream.h"
#include "GlobalState.h"
#include "ImageStart.h"
#include "jpg_repair.h"

namespace {

// The byte after FF that lets FF D8 begin a stream.
bool isStreamStartFollower(unsigned char code)
{
    switch (code) {
    case 0xDB: case 0xC4: case 0xE0: case 0xE1: case 0xE2:
    case 0xE3: case 0xC0: case 0xDA: case 0xED: case 0xEE:
        return true;
    default:
        return false;
    }
}

} // namespace

using embeddedstream::copyStream;
using embeddedstream::holdsStream;

void SaveFile::ExtractEmbeddedStream(FILE* out, int skipRecords)
{
    GlobalState& g = globalState;
    g.restoreFileSize = 0;
    bytecopy::InputFile source(g.sourcePath);
    if (!source)
        return;

    const SegmentRecord* taken = nullptr;
    int index = 0;
    for (const SegmentRecord* record = g.segmentHead; record != nullptr; record = record->next, ++index) {
        if (index < skipRecords)
            continue;
        if (imagestart::is(record, 0xD8) && record->beginsStream == 1 && holdsStream(record, 0)
            && streamThumbnails > 0) {
            taken = record;
            break;
        }
    }
    if (taken != nullptr) {
        --streamThumbnails;
        copyStream(source.get(), taken, 0, out);
    }

    // Rescan: record the stream's start of image into the embedded-stream list
    // (the recorder then finds the stream's extent), stopping at its end.
    jpg_repair scanner;
    scanner.BeginScan();
    g.currentFile = source.get();
    g.restoreFileSize = 1;
    bool soiRecorded = false;
    int64_t position = taken != nullptr ? taken->startAt(0) - 1 : 0;
    unsigned char window[4];
    while (position < g.savedFileSize) {
        jpg_repair::ReadAt(source.get(), position, window, 4);
        if (window[0] == 0xFF && window[1] == 0xD8 && !soiRecorded && window[2] == 0xFF
            && isStreamStartFollower(window[3])) {
            unsigned char block[71];
            jpg_repair::ReadAt(source.get(), position, block, int(sizeof block));
            scanner.RecordStreamSegment(g.streamSegmentHead, g.streamSegmentTail, block, position);
            soiRecorded = true;
            position += 3;
        } else if (window[0] == 0xFF && window[1] == 0xD9 && soiRecorded) {
            break;
        } else {
            ++position;
        }
    }
    g.restoreFileSize = 0;
    g.currentFile = nullptr;
}
