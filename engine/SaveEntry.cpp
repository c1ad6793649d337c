// The door from a scanned source into the output stage: count the embedded
// thumbnails, choose a driver and, for the APP-thumbnail driver, name every
// output beforehand.

#include "engine/SaveFile.h"

#include "state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/StagingFile.h"
#include "engine/ThumbnailNames.h"

void SaveFile::SaveRepaired()
{
    GlobalState& g = globalState;
    app1Markers = app2Markers = app13Markers = streamMarkers = 0;
    app1Thumbnails = app2Thumbnails = app13Thumbnails = streamThumbnails = 0;
    thumbnailCount = 0;
    resultIndex = 0;
    namesBuilt = 0;
    fromEmbeddedStream = 0;

    if (g.stopRequested == 1)
        return;

    for (const SegmentRecord* record = g.segmentHead; record != nullptr; record = record->next) {
        if (imagestart::is(record, markercode::APP1))
            app1Markers += record->app1Markers;
        else if (imagestart::is(record, markercode::APP2))
            app2Markers += record->app2Markers;
        else if (imagestart::is(record, markercode::APP13))
            app13Markers += record->app13Markers;
        else if (imagestart::opensStream(record))
            streamMarkers += record->soiMarkers;
    }
    // Every embedded stream counts two markers, its start and its end.
    app1Thumbnails = app1Markers / 2;
    app2Thumbnails = app2Markers / 2;
    app13Thumbnails = app13Markers / 2;
    streamThumbnails = streamMarkers / 2;
    thumbnailCount = (app1Markers + app2Markers + app13Markers + streamMarkers) / 2;

    if (app1Thumbnails == 0 && app2Thumbnails == 0 && app13Thumbnails == 0 && g.multiStreamFile == 1) {
        if (g.cancelled == 1)
            return;
        RepairWithEmbeddedStream();
        return;
    }

    thumbnailCount = qMin(thumbnailCount, 2);
    if (g.cancelled != 1) {
        namesBuilt = 1;
        if (g.thumbnailOption == GlobalState::kThumbnailsRepaired && g.embeddedJpegFound == 1) {
            namesBuilt = 2;
            g.thumbName1 = thumbnailnames::name(g.sourceName, 1);
            g.thumbPath1 = thumbnailnames::workPath(g.workFolder, g.thumbName1);
            if (thumbnailCount == 2) {
                namesBuilt = 3;
                g.thumbName2 = thumbnailnames::name(g.sourceName, 2);
                g.thumbPath2 = thumbnailnames::workPath(g.workFolder, g.thumbName2);
            }
            g.thumbnailFolder = thumbnailnames::folder(g.workFolder);
            // Without their folder no thumbnail can be written: the driver
            // names each with the folder's own reason, and the main image is
            // repaired all the same.
            thumbnailFolderMade = staging::makeFolder(g.thumbnailFolder, platform::FinalLink::NotFollowed);
        }
    }
    g.outputPath = g.workFolder + g.sourceName;
    RepairWithAppThumbnails();
}
