#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>

#include "state/SegmentRecord.h"

class ScanSession;

// What a walk scans: the source file, a stream extracted into the scratch
// file (a thumbnail), or an embedded stream read in place. The source walk
// passes over streams it does not expect and reads the scan data of appended
// images; the others end at a third SOI. Only the embedded-stream walk
// records into the embedded-stream list.
enum class ScanKind { Source, Extraction, EmbeddedStream };

// The segment list a record goes to.
enum class SegmentList { Main, EmbeddedStream };

// The engine's scanner: walks a JPEG byte stream into the segment lists and
// the bad-marker list of the run-state record. Objects are light and
// short-lived; the real state lives in globalState. Its members are defined
// in several files, one job each; the declarations below are grouped under
// the file that defines them.
class jpg_repair : public QObject {
    Q_OBJECT
public:
    jpg_repair();
    ~jpg_repair() override;

    // RepairFile.cpp: repairs one source file end to end (begin the source,
    // scan, save entry, end the source).
    void RepairFile(const QString& path);

    // MarkerScanners.cpp: the three scanners. The path is not read; the walk
    // begins at startOffset.
    void ScanSourceFile(FILE* file, const QString& path, int64_t startOffset);
    void ScanTempFile(FILE* file, const QString& path, int64_t startOffset);
    void ScanEmbeddedStream(FILE* file, const QString& path, int64_t startOffset);

    // SegmentRecorder.cpp: one kept marker becomes one record at the list's
    // tail.
    void RecordSegment(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block, int64_t markerOffset);
    void RecordStreamSegment(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block, int64_t markerOffset);

    // jpg_repair.cpp, from here to the end of the public part: the bad-marker
    // list, file reads, the reset of the engine's lists and the start of a
    // scan.
    void AppendBadMarker(BadMarkerNode*& head, BadMarkerNode*& tail, int64_t offset);

    // Reads length bytes at offset; the buffer is zero-filled first, so bytes
    // beyond the end of the file read as 0, as do all of them when the read
    // fails (readfailure notes it). The stream is left behind the bytes read.
    static void ReadAt(FILE* file, int64_t offset, unsigned char* buffer, int length);
    static void ResetState();
    static void FreeStreamSegments();

    // Each scan takes a fresh id; the records and bad-marker nodes it makes
    // carry it, so a writer can tell one scan's nodes from another's. A scan
    // starts with no table and no second start of image seen.
    void BeginScan();
    uint32_t currentScanId = 0;
    // What the current scan has made so far, held under the per-scan caps.
    uint32_t scanRecordCount = 0;
    uint32_t scanBadMarkerCount = 0;
    // The last position that the search of the next stream-file start record
    // may examine; below 0, the file's end. Set where the walk knows that the
    // stream starts inside a segment it may not outgrow.
    int64_t streamSearchLast = -1;

    // What the last append did (the recorder's and AppendBadMarker's), and
    // what the current scan has seen.
    SegmentRecord* firstSegment = nullptr;
    SegmentRecord* newSegment = nullptr;
    SegmentRecord* prevSegment = nullptr;
    SegmentRecord* firstStreamSegment = nullptr;
    SegmentRecord* newStreamSegment = nullptr;
    SegmentRecord* prevStreamSegment = nullptr;
    BadMarkerNode* firstBadMarker = nullptr;
    BadMarkerNode* newBadMarker = nullptr;
    BadMarkerNode* prevBadMarker = nullptr;
    int dhtSeen = 0;
    int dqtSeen = 0;
    int secondSoiSeen = 0;

private:
    // MarkerScanners.cpp: the scan in progress on this object, if any; the
    // recorder reads through its buffers and search memo while the scan
    // calls it. WalkMarkers is the main walk shared by the three scanners.
    ScanSession* activeScan = nullptr;
    void WalkMarkers(ScanSession& session, int64_t startOffset, ScanKind kind);

    // SegmentRecorder.cpp: the one procedure behind RecordSegment and
    // RecordStreamSegment.
    void RecordInto(SegmentRecord*& head, SegmentRecord*& tail, const unsigned char* block, int64_t markerOffset,
        SegmentList list);
};
