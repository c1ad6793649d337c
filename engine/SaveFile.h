#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/IoOutcome.h"
#include "state/RepairResult.h"

// The engine's output stage for one source. Its members are defined in
// several files, one job each; the declarations below are grouped under the
// file that defines them.
struct SegmentRecord;

class SaveFile : public QObject {
    Q_OBJECT
public:
    SaveFile() = default;

    // HeaderWriter.cpp: writes the kept segments of one image into out
    // (opened "wb+" by the caller, left open).
    platform::IoOutcome WriteRepaired(FILE* out, int imageIndex);
    platform::IoOutcome WriteRepairedStream(FILE* out);

    // MarkerCheck.cpp: 1 when the image holds DQT, a frame and DHT before an
    // SOS.
    int CheckMarkers(int imageIndex);
    int CheckStreamMarkers(int unused);

    // ThumbnailExtraction.cpp and StreamExtraction.cpp: the bytes of one
    // embedded thumbnail or stream into a file of their own.
    platform::IoOutcome ExtractThumbnail(FILE* out, int thumbnailIndex);
    platform::IoOutcome ExtractEmbeddedStream(FILE* out, int skipRecords);

    // FileCopies.cpp: the rebuilt temporary file into out, whole or cut.
    platform::IoOutcome CopyFileTo(FILE* out);
    platform::IoOutcome CopyRangeTo(FILE* out);

    // SaveEntry.cpp: the rebuild of the main image and the choice of a
    // thumbnail driver.
    void SaveRepaired();

    // RepairDrivers.cpp: the thumbnails of APP segments and of further
    // embedded streams.
    void RepairWithAppThumbnails();
    void RepairWithEmbeddedStream();

    // SaveSteps.cpp: the save pass's folder and path steps (GUI thread); a
    // conflict is put to the installed ConflictQuestions answerer.
    void MakeDestFolder(const char* folder);
    QString ResolveSavePath(const char* target);

    // ResultList.cpp: one result record and display name (worker thread).
    void AppendResult(RepairResult*& head, RepairResult*& tail, const QString& outputPath,
                      const QString& displayName, int rowNumber, uint16_t indexInFile,
                      uint16_t namesBuilt, uint16_t status, uint16_t fromEmbeddedStream);
    RepairResult* firstResult = nullptr;
    RepairResult* newResult = nullptr;
    RepairResult* prevResult = nullptr;

    // SaveEntry.cpp and RepairDrivers.cpp: the counts and the status of the
    // source's images as the entry and the drivers go.
    int app1Markers = 0;
    int app13Markers = 0;
    int app2Markers = 0;
    int streamMarkers = 0;
    int app1Thumbnails = 0;
    int app13Thumbnails = 0;
    int app2Thumbnails = 0;
    int streamThumbnails = 0;
    int resultIndex = 0;
    int namesBuilt = 0;
    int thumbnailCount = 0;
    uint16_t status = StatusRepaired;
    uint16_t codeMarkerMissing = 0;
    uint16_t codeInvalidFile = 0;
    int fromEmbeddedStream = 0;
    // Whether the thumbnail folder could be made, or why not: without it each
    // thumbnail is named as not written, with the folder's own reason.
    platform::IoOutcome thumbnailFolderMade;

private:
    // Where the last stream extraction's walk took its record: the stream
    // driver's passes ask for records further and further down the list, so
    // each walk goes on from there instead of from the head.
    const SegmentRecord* extractionListHead = nullptr;
    const SegmentRecord* extractionCursor = nullptr;
    int extractionCursorIndex = 0;
    // The source, open over all of those passes with a large buffer, so that
    // small streams side by side are read from the disk once, not one by one.
    struct FileCloser {
        void operator()(FILE* file) const { fclose(file); }
    };
    std::unique_ptr<FILE, FileCloser> extractionSource;
    QString extractionSourcePath;
};
