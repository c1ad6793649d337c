#pragma once

#include "platform/IoOutcome.h"
#include "platform/MakeFolder.h"
#include "state/RepairResult.h"

#include <QList>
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
// tableSearchFlag, which starts at 1. The members are grouped by the stage
// that writes them; each group says who writes and who reads it.
//
// Six members are touched by both the GUI thread and the worker thread while a
// pass runs; they are atomic and grouped last. Everything else belongs to one
// thread at a time.
struct GlobalState {
    GlobalState() = default;
    ~GlobalState() = default;
    GlobalState(const GlobalState&) = delete;
    GlobalState& operator=(const GlobalState&) = delete;

    // The window and its repair pass write these before each source; the
    // drivers read them.
    QString appDirPath;
    QString chosenFolder;
    QString workFolder;
    QString workFolderName;
    QString sourcePath;
    QString sourceName;
    int filesAdded = 0;
    // Thumbnails are repaired only while it holds kThumbnailsRepaired, the
    // value every pass sets.
    int thumbnailOption = 0;
    static constexpr int kThumbnailsRepaired = 2;

    // The scanner and the segment recorder (jpg_repair) write these; the
    // marker check, the writer, the extractions and the drivers read them.
    FILE* currentFile = nullptr;
    int64_t fileSize = 0;
    int64_t savedFileSize = 0;
    SegmentRecord* segmentHead = nullptr;
    SegmentRecord* segmentTail = nullptr;
    SegmentRecord* segmentCursor = nullptr;
    SegmentRecord* streamSegmentHead = nullptr;
    SegmentRecord* streamSegmentTail = nullptr;
    SegmentRecord* streamSegmentCursor = nullptr;
    BadMarkerNode* badMarkerHead = nullptr;
    BadMarkerNode* badMarkerTail = nullptr;
    BadMarkerNode* badMarkerCursor = nullptr;
    int64_t sosOffset = 0;
    unsigned char sofTableSelector3 = 0;
    int embeddedJpegFound = 0;
    int appendedImageFound = 0;
    int multiStreamFile = 0;
    // Whether every open and read of the source and of its scratch files
    // since the source began worked, or the first that failed. A read that
    // fails is never taken for the end of the file.
    platform::IoOutcome sourceRead;

    // Table matching: the recorder keeps the fingerprints and counts, the
    // writer asks the Huffman and quantization matchers, which write the
    // output buffers and flags the writer then copies out.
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
    unsigned char dqtOutput1[69] = {};
    unsigned char dqtOutput2[134] = {};
    unsigned char dqtOutput3[199] = {};
    unsigned char dhtOutput[500] = {};
    // Its address is what a matcher returns when it found nothing.
    const int noMatch = 0;

    // The header writer and the copies write and read these while one image
    // is rebuilt.
    int64_t outputSosOffset = 0;
    int64_t copyLength = 0;
    QString tempFilePath;
    QString rebuiltTempPath;

    // The drivers (save entry, thumbnail and stream passes) write these; the
    // writer, the extractions and the window's repair page read them.
    QString outputPath;
    QString thumbName1;
    QString thumbPath1;
    QString thumbName2;
    QString thumbPath2;
    QString thumbnailFolder;
    int thumbnailPass = 0;
    int thumbnailTempState = 0;
    int restoreFileSize = 0;

    // Results and the save pass: the drivers append to the result list, the
    // result names and the write failures (worker thread); the window's save
    // pass and the save steps write the destination and read the results
    // (GUI thread).
    RepairResult* resultHead = nullptr;
    RepairResult* resultTail = nullptr;
    RepairResult* resultCursor = nullptr;
    QStringList resultNames;
    QList<WriteFailure> writeFailures;
    // The listed results of the source in progress that have no file.
    QList<UnwrittenResult> unwrittenResults;
    QString saveRootFolder;
    QString destFolder;
    QString destFolderName;
    QString destFilePath;
    // The folder destFilePath stands in: destFolder, or its thumbnail folder
    // for a thumbnail. The save steps set it before they ask about the file.
    QString destFileFolder;
    // Whether the save steps made the destination folder: the save then
    // puts the folder holding it on the disk, so that it lasts.
    platform::FolderOrigin destFolderOrigin = platform::FolderOrigin::AlreadyThere;
    // Whether the save steps made (or found) the destination folder, or why
    // not; the save pass names every image it could not copy with it.
    platform::IoOutcome destFolderMade;
    // Counts of images are as wide as the window's row counts: a recovered
    // card may hold more than 65,535 of them.
    int savedCount = 0;

    // Conflict answers: the conflict answerer (the two dialogs) writes them;
    // the save steps and the window's save pass read them.
    int overwriteFile = 0;
    int renameFile = 0;
    int overwriteFolder = 0;
    int skipFile = 0;
    int overwriteAllFiles = 0;
    int renameAllFiles = 0;
    int skipAllFiles = 0;
    QString renameFileName;
    int cancelled = 0;
    int renameFolder = 0;

    // Cross-thread flags: the window sets and clears the run flags and the
    // worker reads them at its stop points; the worker counts results and
    // invalid files, which the window reads.
    std::atomic<int> stopRequested{0};
    std::atomic<int> repairRunning{0};
    std::atomic<int> fileInProgress{0};
    std::atomic<int> repairPageShown{0};
    std::atomic<int> invalidFileCount{0};
    std::atomic<int> resultCount{0};

    // What a matcher returns when nothing matched.
    const unsigned char* noMatchAddress() const
    {
        return reinterpret_cast<const unsigned char*>(&noMatch);
    }
};

// The single instance, constructed during static initialisation.
extern GlobalState globalState;
