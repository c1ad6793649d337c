#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <cstdio>

struct SegmentRecord;
struct BadMarkerNode;
struct RepairResult;

// The one process-wide record shared by the engine, the main window and the
// table libraries. Every member starts at zero, null or empty, except
// tableSearchFlag, which starts at 1.
//
// Six members are touched by both the GUI thread and the worker thread while a
// pass runs; they are atomic. Everything else belongs to one thread at a time.
struct GlobalState {
    GlobalState() = default;
    ~GlobalState() = default;
    GlobalState(const GlobalState&) = delete;
    GlobalState& operator=(const GlobalState&) = delete;

    // Paths and names.
    QString sourcePath;
    QString outputPath;
    QString sourceName;
    QString chosenFolder;
    QString workFolder;
    QString workFolderName;
    QString destFolderName;
    QString thumbName1;
    QString thumbPath1;
    QString tempFilePath;
    QString rebuiltTempPath;
    QString thumbnailFolder;
    QString destFolder;
    QString destFilePath;

    std::atomic<int> stopRequested{0};
    int filesAdded = 0;
    int thumbnailPass = 0;

    // Engine analysis state.
    FILE* currentFile = nullptr;
    int64_t fileSize = 0;
    SegmentRecord* segmentHead = nullptr;
    SegmentRecord* segmentTail = nullptr;
    SegmentRecord* segmentCursor = nullptr;
    SegmentRecord* streamSegmentHead = nullptr;
    SegmentRecord* streamSegmentTail = nullptr;
    SegmentRecord* streamSegmentCursor = nullptr;
    BadMarkerNode* badMarkerHead = nullptr;
    BadMarkerNode* badMarkerTail = nullptr;
    BadMarkerNode* badMarkerCursor = nullptr;
    RepairResult* resultHead = nullptr;
    RepairResult* resultTail = nullptr;
    RepairResult* resultCursor = nullptr;
    QStringList resultNames;
    int embeddedJpegFound = 0;
    int thumbnailOption = 0;
    std::atomic<int> invalidFileCount{0};

    // Table-matching interface between the header rebuild and the libraries.
    int dhtOutputSize = 0;
    int dhtSegmentCount = 0;
    unsigned char huffmanKeys[3][17] = {};
    int huffmanKeyOffsets[3] = {};
    int tableSearchFlag = 1;
    int dqtLength = 0;
    unsigned char quantFingerprints[3][25] = {};
    int dqtTableIndex = 0;
    int fingerprintPatched = 0;
    int fingerprintPatched3 = 0;
    int oneTableDqtCount = 0;

    QString saveRootFolder;
    int thumbnailTempState = 0;
    std::atomic<int> repairRunning{0};

    // Conflict-dialog answers.
    int overwriteFile = 0;
    int renameFile = 0;
    int overwriteFolder = 0;
    int skipFile = 0;
    int overwriteAllFiles = 0;
    int renameAllFiles = 0;
    int skipAllFiles = 0;
    QString renameFileName;

    unsigned char dqtOutput1[69] = {};
    unsigned char dqtOutput2[134] = {};
    unsigned char dqtOutput3[199] = {};
    unsigned char dhtOutput[500] = {};

    int cancelled = 0;
    int renameFolder = 0;
    std::atomic<uint16_t> resultCount{0};
    // Its address is what a matcher returns when it found nothing.
    const int noMatch = 0;

    int64_t sosOffset = 0;
    int64_t outputSosOffset = 0;
    QString appDirPath;
    unsigned char sofTableSelector3 = 0;
    std::atomic<int> fileInProgress{0};
    QString thumbName2;
    QString thumbPath2;
    uint16_t savedCount = 0;
    std::atomic<int> repairPageShown{0};
    int multiStreamFile = 0;
    int64_t savedFileSize = 0;
    int restoreFileSize = 0;
    int64_t copyLength = 0;
    int appendedImageFound = 0;

    // What a matcher returns when nothing matched.
    const unsigned char* noMatchAddress() const
    {
        return reinterpret_cast<const unsigned char*>(&noMatch);
    }
};

// The single instance, constructed during static initialisation.
extern GlobalState globalState;
