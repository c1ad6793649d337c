// The two repair-and-save drivers: each turns one scanned source into its
// repaired main image and thumbnails in the work folder, and records a result
// per image written or attempted.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/EmbeddedStream.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "engine/ImageStart.h"
#include "engine/ReadFailure.h"
#include "engine/ThumbnailNames.h"
#include "engine/RepairSteps.h"
#include "engine/ScratchFiles.h"
#include "engine/StagingFile.h"
#include "engine/StopRequest.h"
#include "engine/TableMatching.h"
#include "engine/jpg_repair.h"

#include <QVector>

#include <optional>
#include <utility>

using namespace repairsteps;

namespace {

// Where a driver finds a source's thumbnails: in its APP segments, or as
// further streams that each start an image.
enum class Driver { AppThumbnails, EmbeddedStreams };

void startDriver(SaveFile& save, Driver driver)
{
    save.codeMarkerMissing = StatusMarkerMissing;
    save.codeInvalidFile = StatusInvalidFile;
    save.status = StatusRepaired;
    save.fromEmbeddedStream = driver == Driver::EmbeddedStreams ? 1 : 0;
}

// The blanks between a source's name and "(Invalid File)" in the listed name
// of a main image that fails its marker check, as each driver lists it:
// their widths are part of the listed name.
constexpr QLatin1String kInvalidFileBlanksAppThumbnails("    ");
constexpr QLatin1String kInvalidFileBlanksEmbeddedStreams("     ");

// The main image lacks a marker a decoder needs: it is counted and listed
// under its name, the given blanks and "(Invalid File)", and written nowhere;
// what an earlier run left under its name (g.outputPath) goes.
void recordInvalidFile(SaveFile& save, const QString& outputPath, const QString& blanks)
{
    GlobalState& g = globalState;
    if (!g.sourceName.isEmpty())
        ++g.invalidFileCount;
    save.status = save.codeInvalidFile;
    recordResult(save, outputPath, g.sourceName + blanks + SaveFile::tr("(Invalid File)"));
    recordUnwritten(g.outputPath, UnwrittenResult::Why::LacksMarker);
    g.dhtOutputSize = 0;
}

// Extracts one embedded stream into the extraction file with extract. The
// file is emptied and rewritten on every pass. Failed when the file cannot
// be made or written: a cut extraction would be rebuilt into a cut image.
platform::IoOutcome extractInto(const std::function<platform::IoOutcome(FILE*)>& extract)
{
    GlobalState& g = globalState;
    g.tempFilePath = extractionPath();
    g.thumbnailTempState = 1;
    const platform::OpenedStream opened = scratchfiles::rewrite(g.tempFilePath);
    if (opened.file == nullptr)
        return opened.io;
    FILE* out = opened.file;
    g.thumbnailPass = 1;
    platform::IoOutcome outcome = extract(out);
    if (fclose(out) != 0 && outcome.succeeded())
        outcome = platform::IoOutcome::failedNow();
    return outcome;
}

// A stream record of a source walked as several images, with its place in
// the main list.
struct StreamRecord {
    const SegmentRecord* record;
    int index;
};

// Every SOI record whose own search found a stream start, in list order. The
// first is the source's own main image.
QVector<StreamRecord> streamRecords()
{
    QVector<StreamRecord> records;
    int index = 0;
    for (const SegmentRecord* r = globalState.segmentHead; r != nullptr; r = r->next, ++index) {
        if (imagestart::opensStream(r))
            records.append({r, index});
    }
    return records;
}

void emptyStreamLists()
{
    jpg_repair::FreeStreamSegments();
    enginelist::free(globalState.badMarkerHead, globalState.badMarkerCursor);
}

// Keeps the source's segment and bad-marker lists aside while the first
// thumbnail is scanned and rebuilt from its own records alone, with table
// matching started afresh; puts them back afterwards, for the next pass's
// extraction walks the source's APP records.
class SourceListsAside {
public:
    SourceListsAside()
    {
        GlobalState& g = globalState;
        segmentHead_ = std::exchange(g.segmentHead, nullptr);
        segmentTail_ = g.segmentTail;
        badMarkerHead_ = std::exchange(g.badMarkerHead, nullptr);
        badMarkerTail_ = g.badMarkerTail;
        jpg_repair::ResetState();
    }
    ~SourceListsAside()
    {
        GlobalState& g = globalState;
        jpg_repair::ResetState(); // frees the thumbnail's records
        g.segmentHead = segmentHead_;
        g.segmentTail = segmentTail_;
        g.badMarkerHead = badMarkerHead_;
        g.badMarkerTail = badMarkerTail_;
    }
    SourceListsAside(const SourceListsAside&) = delete;
    SourceListsAside& operator=(const SourceListsAside&) = delete;

private:
    SegmentRecord* segmentHead_ = nullptr;
    SegmentRecord* segmentTail_ = nullptr;
    BadMarkerNode* badMarkerHead_ = nullptr;
    BadMarkerNode* badMarkerTail_ = nullptr;
};

// A thumbnail that cannot be tried: a read of the source failed (it is read
// no more), or the thumbnail folder could not be made. It is told as every
// image without a file of this run is (recordNoFile): named with why, and
// what an earlier run left under its name cleared, or named with why it
// stays. False when the thumbnail can be tried.
bool toldUntried(SaveFile& save, const QString& path, const QString& name)
{
    const platform::IoOutcome why = readfailure::seen() ? globalState.sourceRead : save.thumbnailFolderMade;
    if (why.succeeded())
        return false;
    recordNoFile(save, path, name, why, Name::Meant);
    return true;
}

// Which of the two thumbnail names of an APP-thumbnail source a pass fills.
enum class Slot { First, Second };

// Extracts the thumbnail at streamIndex of the source's APP records into the
// extraction file, scans it on its own and rebuilds it into path (listed as
// name). The extraction takes its thumbnail's turn even when it fails, so the
// next pass takes the next thumbnail. False when the source's work ends: a
// skip answer or the stop.
bool repairAppThumbnail(SaveFile& save, int streamIndex, Slot slot, const QString& path, const QString& name)
{
    GlobalState& g = globalState;
    const platform::IoOutcome extracted =
        extractInto([&](FILE* out) { return save.ExtractThumbnail(out, streamIndex); });
    if (skipAnswerStands())
        return false;
    if (!extracted.succeeded() || readfailure::seen()) {
        recordNoFile(save, path, name, extracted, Name::Meant);
        return true;
    }
    // Every thumbnail is scanned into an empty list and rebuilt from its own
    // records alone. Behind the source's records (which a rebuild would have
    // to find its way past) it would be lost whenever the source's own image
    // lacks its scan or its end.
    g.thumbnailTempState = 2;
    std::optional<SourceListsAside> sourceLists;
    if (slot == Slot::Second)
        jpg_repair::ResetState();
    else
        sourceLists.emplace();
    jpg_repair scanner;
    rescanExtraction(scanner, &jpg_repair::ScanTempFile);

    g.rebuiltTempPath = rebuiltThumbnailPath(name);
    const platform::IoOutcome rebuilt = rebuildInto(g.rebuiltTempPath, [&save](FILE* out) {
        return save.WriteRepaired(out, imagestart::kThumbnailOnItsOwn);
    });
    return validateAndWrite(save, rebuilt, path, name, name, Copy::ExtractionLength);
}

} // namespace

void SaveFile::RepairWithAppThumbnails()
{
    GlobalState& g = globalState;
    startDriver(*this, Driver::AppThumbnails);
    if (g.stopRequested == 1)
        return;
    DriverEnd end;
    if (g.cancelled == 1)
        return;

    // Main image, rebuilt from the source before any extraction is made.
    const bool markersPresent = CheckMarkers(imagestart::kMainImage) != 0;
    if (skipAnswerStands())
        return;
    if (!markersPresent) {
        recordInvalidFile(*this, g.outputPath, kInvalidFileBlanksAppThumbnails);
    } else {
        g.rebuiltTempPath = rebuiltSourcePath();
        const platform::IoOutcome rebuilt = rebuildInto(g.rebuiltTempPath, [this](FILE* out) {
            return WriteRepaired(out, imagestart::kMainImage);
        });
        if (!validateAndWrite(*this, rebuilt, g.outputPath, g.outputPath, g.sourceName, Copy::Whole))
            return;
    }

    if (g.thumbnailOption != GlobalState::kThumbnailsRepaired || g.embeddedJpegFound != 1 || g.skipFile != 0
        || thumbnailCount <= 0)
        return;

    // With a kind that holds exactly one thumbnail, every pass extracts stream
    // 0 of the first record that still has one to give. The first pass fills
    // the first slot and any later pass the second, so the "_[T1]" and "_[T2]"
    // names listed are the files written. (Also when two or more APP13
    // thumbnails are left at that pass: taking the first slot again would list
    // "_[T1]" twice and overwrite the first thumbnail.)
    const bool singleThumbnail = app1Markers / 2 == 1 || app13Markers / 2 == 1 || app2Markers / 2 == 1
        || streamMarkers / 2 == 1;
    int streamIndex = 0;
    int pass = 0;
    do {
        const Slot slot = (singleThumbnail ? pass >= 1 : streamIndex >= 1) ? Slot::Second : Slot::First;
        ++pass;
        const QString& name = slot == Slot::Second ? g.thumbName2 : g.thumbName1;
        const QString& path = slot == Slot::Second ? g.thumbPath2 : g.thumbPath1;
        if (!toldUntried(*this, path, name) && !repairAppThumbnail(*this, streamIndex, slot, path, name))
            return;

        if (!singleThumbnail)
            ++streamIndex;
        --thumbnailCount;
    } while (thumbnailCount > 0);
}

namespace {

// The source's own main image when the source was walked as several images:
// its first stream is extracted and scanned on its own, then checked and
// rebuilt like any image. Only an image that really lacks a marker a decoder
// needs is reported invalid. False when the source's work ends: a skip
// answer or the stop.
bool repairFirstStream(SaveFile& save, const SegmentRecord* first)
{
    GlobalState& g = globalState;
    g.outputPath = g.workFolder + g.sourceName;
    tablematching::reset();

    int check = 0;
    if (first != nullptr && first->lengthAt(0) > 0) {
        const platform::IoOutcome extracted = extractInto([first](FILE* out) {
            bytecopy::InputFile source(globalState.sourcePath);
            return bytecopy::copyRange(source.get(), first->startAt(0), out, 0, first->lengthAt(0));
        });
        // Without its extraction the main image is not written; its
        // thumbnails are tried all the same.
        if (!extracted.succeeded() || readfailure::seen()) {
            recordNoFile(save, g.outputPath, g.sourceName, extracted, Name::Meant);
            emptyStreamLists();
            return true;
        }
        jpg_repair scanner;
        rescanExtraction(scanner, &jpg_repair::ScanEmbeddedStream);
        // A scan the stop cut short cannot tell a marker that is missing
        // from one it never reached: the image is not judged at all. Nor
        // can a scan a failed read cut short.
        if (stoprequest::seen()) {
            emptyStreamLists();
            return false;
        }
        if (readfailure::seen()) {
            recordNoFile(save, g.outputPath, g.sourceName, g.sourceRead, Name::Meant);
            emptyStreamLists();
            return true;
        }
        check = save.CheckStreamMarkers(0);
    }

    bool goOn = true;
    if (skipAnswerStands()) {
        goOn = false;
    } else if (check == 0) {
        recordInvalidFile(save, QString(), kInvalidFileBlanksEmbeddedStreams);
    } else {
        g.rebuiltTempPath = rebuiltSourcePath();
        const platform::IoOutcome rebuilt =
            rebuildInto(g.rebuiltTempPath, [&save](FILE* out) { return save.WriteRepairedStream(out); });
        goOn = validateAndWrite(save, rebuilt, g.outputPath, g.outputPath, g.sourceName, Copy::ExtractionLength);
    }

    // The thumbnail passes start as they would without this step: no segment,
    // bad marker or table count of the main image is left for them.
    emptyStreamLists();
    return goOn;
}

// Extracts the stream behind the first recordsBefore records of the source
// (passing over them makes the extraction take exactly this stream), scans
// it as an image of its own and rebuilds it into the thumbnail's path
// (g.thumbPath1). False when the source's work ends: a skip answer or the
// stop.
bool repairStreamThumbnail(SaveFile& save, jpg_repair& scanner, int recordsBefore)
{
    GlobalState& g = globalState;
    const platform::IoOutcome extracted =
        extractInto([&](FILE* out) { return save.ExtractEmbeddedStream(out, recordsBefore); });
    if (skipAnswerStands()) {
        jpg_repair::FreeStreamSegments();
        return false;
    }
    bool goOn = true;
    if (!extracted.succeeded() || readfailure::seen()) {
        recordNoFile(save, g.thumbPath1, g.thumbName1, extracted, Name::Meant);
    } else {
        // Every stream is an image of its own: its tables are matched as a
        // new source's are, not with the counts and fingerprints of the one
        // before it.
        g.thumbnailTempState = 2;
        tablematching::reset();
        rescanExtraction(scanner, &jpg_repair::ScanEmbeddedStream);

        g.rebuiltTempPath = rebuiltThumbnailPath(g.thumbName1);
        const platform::IoOutcome rebuilt =
            rebuildInto(g.rebuiltTempPath, [&save](FILE* out) { return save.WriteRepairedStream(out); });
        goOn = validateAndWrite(save, rebuilt, g.thumbPath1, g.thumbName1, g.thumbName1, Copy::ExtractionLength);
    }
    // The writer clears only its own scan's invalid markers, so none of this
    // pass's nodes is read again. Kept, they would pile up pass after pass:
    // streams that overlap (every start of image before one shared end) each
    // list the same run of bad markers anew.
    emptyStreamLists();
    return goOn;
}

} // namespace

void SaveFile::RepairWithEmbeddedStream()
{
    GlobalState& g = globalState;
    startDriver(*this, Driver::EmbeddedStreams);
    DriverEnd end;
    if (g.cancelled == 1)
        return;

    const QVector<StreamRecord> streams = streamRecords();
    if (!repairFirstStream(*this, streams.isEmpty() ? nullptr : streams.first().record))
        return;

    if (g.thumbnailOption != GlobalState::kThumbnailsRepaired || g.embeddedJpegFound != 1 || g.skipFile != 0)
        return;

    // Every further stream the source holds becomes a numbered thumbnail, in
    // file order, each exactly once; the count of the save entry bounds them.
    // (The main image's own stream, counted with the others, is not repeated.)
    // Streams may nest (a thumbnail inside an image that is itself one of
    // the file's streams): all extractions together copy at most twice the
    // source, so that nested images cannot make the copies many times larger
    // than the file. A stream beyond that is passed over.
    int64_t extractionBudget = 2 * g.savedFileSize;
    QVector<int> thumbnailRecords;
    for (int i = 1; i < streams.size(); ++i) {
        const SegmentRecord* record = streams[i].record;
        if (!embeddedstream::holdsStream(record, 0) || record->lengthAt(0) > extractionBudget)
            continue;
        extractionBudget -= record->lengthAt(0);
        thumbnailRecords.append(streams[i].index);
    }

    jpg_repair scanner;
    namesBuilt = 1;
    // A file can hold thousands of streams; a stop request ends the passes,
    // so the user is never held until every one of them is worked through.
    for (int pass = 0; thumbnailCount > 0 && pass < thumbnailRecords.size() && g.stopRequested == 0; ++pass) {
        g.thumbName1 = thumbnailnames::name(g.sourceName, namesBuilt);
        g.thumbPath1 = thumbnailnames::workPath(g.workFolder, g.thumbName1);
        g.thumbnailFolder = thumbnailnames::folder(g.workFolder);
        // Without their folder no thumbnail can be written: each is named
        // with the folder's own reason (toldUntried).
        if (pass == 0)
            thumbnailFolderMade = staging::makeFolder(g.thumbnailFolder, platform::FinalLink::NotFollowed);
        if (!toldUntried(*this, g.thumbPath1, g.thumbName1)
            && !repairStreamThumbnail(*this, scanner, thumbnailRecords[pass]))
            return;
        --thumbnailCount;
        ++namesBuilt;
    }
}
