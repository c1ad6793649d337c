#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>

#include "engine/state/RepairResult.h"

// The engine's output stage for one source: header rebuild and writer, marker
// check, thumbnail extraction and copies, save entry, the two repair drivers,
// and the destination-folder, save-path and result steps of the save pass.
struct SegmentRecord;

class SaveFile : public QObject {
    Q_OBJECT
public:
    SaveFile() = default;

    // Header rebuild: writes the kept segments of one image into out (opened
    // "wb+" by the caller, left open).
    void WriteRepaired(FILE* out, int imageIndex);
    void WriteRepairedStream(FILE* out);

    // Marker check: 1 when the image holds DQT, a frame and DHT before an SOS.
    int CheckMarkers(int imageIndex);
    int CheckStreamMarkers(int unused);

    // Extractions and copies.
    void ExtractThumbnail(FILE* out, int thumbnailIndex);
    void ExtractEmbeddedStream(FILE* out, int skipRecords);
    void CopyFileTo(FILE* out);
    void CopyRangeTo(FILE* out);

    // Save entry and the two drivers.
    void SaveRepaired();
    void RepairWithAppThumbnails();
    void RepairWithEmbeddedStream();

    // Save pass steps (GUI thread) and the result list (worker thread).
    void MakeDestFolder(const char* folder);
    QString ResolveSavePath(const char* target);
    void AppendResult(RepairResult*& head, RepairResult*& tail, const QString& outputPath,
                      const QString& displayName, int rowNumber, uint16_t indexInFile,
                      uint16_t namesBuilt, uint16_t status, uint16_t fromEmbeddedStream);

    RepairResult* firstResult = nullptr;
    RepairResult* newResult = nullptr;
    RepairResult* prevResult = nullptr;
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

private:
    // Where the last stream extraction's walk took its record: the stream
    // driver's passes ask for records further and further down the list, so
    // each walk goes on from there instead of from the head.
    const SegmentRecord* extractionListHead = nullptr;
    const SegmentRecord* extractionCursor = nullptr;
    int extractionCursorIndex = 0;
};
