// Extracts one embedded JPEG stream of the source into a file of its own.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/EmbeddedStream.h"
#include "engine/FFWalk.h"
#include "state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/MarkerCodes.h"
#include "engine/StreamSearch.h"
#include "engine/jpg_repair.h"

#include <algorithm>

using embeddedstream::copyStream;
using embeddedstream::holdsStream;

platform::IoOutcome SaveFile::ExtractEmbeddedStream(FILE* out, int skipRecords)
{
    GlobalState& g = globalState;
    g.restoreFileSize = 0;
    // The source is reopened only when no handle is open or the source path has changed, so
    // repeated extractions from one source share one buffered handle.
    if (extractionSource == nullptr || extractionSourcePath != g.sourcePath) {
        extractionSource.reset(bytecopy::openForReading(g.sourcePath));
        extractionSourcePath = g.sourcePath;
        if (extractionSource != nullptr)
            setvbuf(extractionSource.get(), nullptr, _IOFBF, size_t(BlockReader::kBlockSize));
    }
    FILE* source = extractionSource.get();
    // An unreadable source writes nothing and still returns ok.
    if (source == nullptr)
        return platform::IoOutcome::ok();

    const SegmentRecord* taken = nullptr;
    const SegmentRecord* record = g.segmentHead;
    int index = 0;
    // The walk resumes at the last record taken when the list is unchanged and that record's index
    // is at most skipRecords. For example, cursor index 3 with skipRecords 5 starts at record 3
    // and skips records 3 and 4.
    if (extractionListHead == g.segmentHead && extractionCursor != nullptr && extractionCursorIndex <= skipRecords) {
        record = extractionCursor;
        index = extractionCursorIndex;
    }
    for (; record != nullptr; record = record->next, ++index) {
        if (index < skipRecords)
            continue;
        if (imagestart::opensStream(record) && holdsStream(record, 0) && streamThumbnails > 0) {
            taken = record;
            extractionListHead = g.segmentHead;
            extractionCursor = record;
            extractionCursorIndex = index;
            break;
        }
    }
    if (taken != nullptr) {
        // One thumbnail is used up before the copy, so a failed copy still counts against
        // streamThumbnails.
        --streamThumbnails;
        const platform::IoOutcome copied = copyStream(source, taken, 0, out);
        if (!copied.succeeded())
            return copied;
    }

    // Rescan: record the stream's start of image into the embedded-stream list
    // (the recorder then finds the stream's extent), stopping at its end.
    // Neither the rescan nor the recorder's search looks past the stream
    // taken, which may end before an end marker (an unfinished image).
    jpg_repair scanner;
    scanner.BeginScan();
    // For example, a stream starting at 1000 with length 500 in a 1200-byte file gives a rescan
    // end of 1200.
    const int64_t rescanEnd = taken != nullptr
        ? std::min(g.savedFileSize, taken->startAt(0) + taken->lengthAt(0))
        : g.savedFileSize;
    scanner.streamSearchLast = rescanEnd - 2;
    g.currentFile = source;
    // Both flags hold only for the rescan below, and nothing returns before they are reset.
    g.restoreFileSize = 1;
    bool soiRecorded = false;
    const int64_t from = taken != nullptr ? taken->startAt(0) - 1 : 0;
    BlockReader reader(source);
    ffwalk::walk<ffwalk::Stop::Ignored>(reader, from, rescanEnd, [&](int64_t position) {
        if (!soiRecorded && streamStartAt(reader, position)) {
            unsigned char block[71];
            reader.read(position, block, int(sizeof block));
            scanner.RecordStreamSegment(g.streamSegmentHead, g.streamSegmentTail, block, position);
            soiRecorded = true;
            // Jumping three bytes past the recorded start keeps its FF D8 from matching again.
            return position + 3;
        }
        // An FF D9 seen before the start is recorded is ignored; the first one after it ends the
        // walk.
        if (soiRecorded && reader.at(position + 1) == markercode::EOI)
            return ffwalk::kLeave;
        return position + 1;
    });
    g.restoreFileSize = 0;
    g.currentFile = nullptr;
    return platform::IoOutcome::ok();
}
