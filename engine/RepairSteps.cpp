// The steps both repair drivers take for every image: rebuild into a
// scratch file, check that it decodes, move it into the work folder, record a
// result.

#include "engine/RepairSteps.h"

#include "engine/ByteCopy.h"
#include "engine/CurrentFileScan.h"
#include "engine/DecodeCheck.h"
#include "state/GlobalState.h"
#include "engine/ReadFailure.h"
#include "engine/PassOutputs.h"
#include "engine/SaveFile.h"
#include "engine/SaveFolders.h"
#include "engine/ScratchFiles.h"
#include "engine/StagingFile.h"
#include "engine/StopRequest.h"
#include "engine/StreamSize.h"
#include "platform/AbsolutePath.h"
#include "platform/FailureReason.h"
#include "platform/PathBytes.h"
#include "platform/TempFolder.h"
#include "engine/TempFolderWiper.h"
#include "engine/ThumbnailNames.h"
#include "engine/jpg_repair.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace repairsteps {

QString scratchFolderName()
{
    return QStringLiteral("Corvane");
}

namespace {

// The scratch folder with a separator on each side of its name, both written
// single or both doubled.
QString scratchFolderWith(savefolders::Separators separators)
{
    const QString temp = platform::systemTempFolder();
    return temp.isEmpty() ? QString() : savefolders::folderIn(temp, scratchFolderName(), separators);
}

} // namespace

QString scratchFolder()
{
    return scratchFolderWith(savefolders::Separators::Single);
}

namespace {

// The path with every link resolved; empty when it is not there.
QByteArray resolved(const QString& path)
{
    const std::unique_ptr<char, decltype(&free)> real(realpath(platform::pathBytes(path).constData(), nullptr), &free);
    return real != nullptr ? QByteArray(real.get()) : QByteArray();
}

} // namespace

bool isInScratchFolder(const QString& path)
{
    // Small scratch files never reach the disk, so the folder is often not
    // there at all, and nothing can be inside it.
    const QByteArray folder = resolved(scratchFolder());
    return !folder.isEmpty() && resolved(path).startsWith(folder + '/');
}

namespace {

QString extractionName()
{
    return QStringLiteral("temp.jpg");
}

// A scratch file's path keeps its doubled separators; the system reads them
// as single ones.
QString scratchFilePath(const QString& name)
{
    const QString folder = scratchFolderWith(savefolders::Separators::Doubled);
    return folder.isEmpty() ? QString() : folder + name;
}

} // namespace

QString extractionPath()
{
    return scratchFilePath(extractionName());
}

QString rebuiltThumbnailPath(const QString& thumbnailName)
{
    return scratchFilePath(thumbnailName);
}

QString rebuiltSourcePath()
{
    const QString name = QFileInfo(globalState.sourceName).fileName();
    // A source called like the extraction would be rebuilt over it.
    return scratchFilePath(name == extractionName() ? QLatin1Char('_') + name : name);
}

bool skipAnswerStands()
{
    return globalState.skipFile != 0 || globalState.skipAllFiles != 0;
}

platform::IoOutcome rebuildInto(const QString& path, const std::function<platform::IoOutcome(FILE*)>& write)
{
    const platform::OpenedStream opened = scratchfiles::rewrite(path);
    if (opened.file == nullptr)
        return opened.io;
    FILE* out = opened.file;
    platform::IoOutcome outcome = platform::IoOutcome::ok();
    if (globalState.skipFile == 0)
        outcome = write(out);
    if (fclose(out) != 0 && outcome.succeeded())
        outcome = platform::IoOutcome::failedNow();
    return outcome;
}

void rescanExtraction(jpg_repair& scanner, Scan scan)
{
    GlobalState& g = globalState;
    FILE* file = bytecopy::openForReading(g.tempFilePath);
    if (file == nullptr)
        return;
    g.copyLength = currentfile::scan(scanner, file, g.tempFilePath, scan);
}

namespace {

// Measures the rebuilt image at path on a stream opened as the copy opens it
// (a scratch file, else only a regular file). Failed when it cannot be
// opened or measured: taken for 0, such a size would let an empty copy pass
// for the image.
platform::IoOutcome measureRebuilt(const QString& path, int64_t& size)
{
    const bytecopy::InputFile rebuilt(path);
    if (!rebuilt)
        return platform::IoOutcome::failedNow();
    const std::optional<int64_t> measured = streamsize::of(rebuilt.get());
    if (!measured)
        return platform::IoOutcome::failedNow();
    size = *measured;
    return platform::IoOutcome::ok();
}

} // namespace

namespace {

// Copies the rebuilt image into the open staging file and closes it.
platform::IoOutcome copyIntoStaging(SaveFile& save, FILE* out, Copy copy)
{
    const GlobalState& g = globalState;
    int64_t rebuiltSize = 0;
    platform::IoOutcome outcome = measureRebuilt(g.rebuiltTempPath, rebuiltSize);
    int64_t expected = rebuiltSize;
    if (outcome.succeeded() && copy == Copy::Whole) {
        outcome = save.CopyFileTo(out);
    } else if (outcome.succeeded()) {
        outcome = save.CopyRangeTo(out);
        expected = qBound<int64_t>(0, g.copyLength, rebuiltSize);
    }
    // A flush that fails says why; a stream in error after a good flush
    // holds no reason any more (errno may be another call's): an I/O error.
    if (outcome.succeeded() && fflush(out) != 0)
        outcome = platform::IoOutcome::failedNow();
    else if (outcome.succeeded() && ferror(out) != 0)
        outcome = platform::IoOutcome::failed(EIO);
    // The file is new and written from its start: its length is the
    // position the stream has reached. Short without a reason (the rebuilt
    // image could not be read whole): an I/O error.
    if (outcome.succeeded() && ftello(out) != off_t(expected))
        outcome = platform::IoOutcome::failed(EIO);
    if (fclose(out) != 0 && outcome.succeeded())
        outcome = platform::IoOutcome::failedNow();
    return outcome;
}

} // namespace

platform::FinalLink folderLinkOf(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    const bool inThumbnailFolder =
        platform::tidyPath(folder) == platform::tidyPath(thumbnailnames::folder(globalState.workFolder));
    return inThumbnailFolder ? platform::FinalLink::NotFollowed : platform::FinalLink::Followed;
}

platform::IoOutcome writeOutput(SaveFile& save, const QString& finalPath, Copy copy)
{
    if (passoutputs::holdsSource(finalPath))
        return platform::IoOutcome::failed(platform::kHoldsASource);
    staging::File staging(QFileInfo(finalPath).path(), folderLinkOf(finalPath));
    const platform::OpenedStream out = staging.openStream();
    if (out.file == nullptr)
        return out.io;
    const platform::IoOutcome outcome = copyIntoStaging(save, out.file, copy);
    // An output this pass already wrote is never replaced: a slip in the
    // naming fails, named, instead of losing it.
    using Taken = staging::File::Taken;
    const Taken taken = passoutputs::written(finalPath) ? Taken::Refused : Taken::Replaced;
    const platform::IoOutcome moved = outcome.succeeded() ? staging.moveTo(finalPath, taken) : outcome;
    if (moved.succeeded())
        passoutputs::noteWritten(finalPath);
    return moved;
}

namespace {

// What an earlier run left under path goes, unless the name holds a source
// (why says so already). Nothing is touched outside a work folder.
platform::IoOutcome clearName(const QString& path, const platform::IoOutcome& why)
{
    if (globalState.workFolder.isEmpty() || why.error == platform::kHoldsASource)
        return platform::IoOutcome::ok();
    return passoutputs::removeEarlier(path, folderLinkOf(path));
}

// recordNoFile once the name is known; listedBefore: whether an image of the
// source was listed before this one.
void recordNoFileAt(SaveFile* save, const passoutputs::Claimed& output, const platform::IoOutcome& outcome,
                    bool listedBefore)
{
    GlobalState& g = globalState;
    const QString fileName = QFileInfo(output.path).fileName();
    if (readfailure::seen()) {
        const platform::IoOutcome removed = clearName(output.path, g.sourceRead);
        if (listedBefore || !removed.succeeded())
            g.writeFailures.append({fileName, g.sourceRead, WriteFailure::Of::Read, removed});
        return;
    }
    const platform::IoOutcome removed = clearName(output.path, outcome);
    g.writeFailures.append({fileName, outcome, WriteFailure::Of::Write, removed});
    if (listedBefore || save == nullptr)
        return;
    save->status = StatusNotWritten;
    recordResult(*save, output.path, output.displayName);
    g.unwrittenResults.append({g.resultNames.size() - 1, fileName, UnwrittenResult::Why::NotWritten, removed, outcome});
}

} // namespace

void recordNoFile(SaveFile& save, const QString& path, const QString& displayName, const platform::IoOutcome& outcome,
                  Name name)
{
    // The source's first result is its main image's.
    const bool listedBefore = save.resultIndex > 0;
    passoutputs::Claimed output{path, displayName};
    // A main image whose write failed is listed: under a name of its own.
    if (name == Name::Meant)
        output = !listedBefore && !readfailure::seen() ? passoutputs::claim(path, displayName)
                                                       : passoutputs::nameFor(path, displayName);
    recordNoFileAt(&save, output, outcome, listedBefore);
}

void recordUnreadSource()
{
    const GlobalState& g = globalState;
    const QString path = g.workFolder + g.sourceName;
    recordNoFileAt(nullptr, passoutputs::nameFor(path, g.sourceName), g.sourceRead, false);
}

void recordResult(SaveFile& save, const QString& outputPath, const QString& displayName)
{
    GlobalState& g = globalState;
    const int row = ++g.resultCount;
    ++save.resultIndex;
    save.AppendResult(g.resultHead, g.resultTail, outputPath, displayName, row, uint16_t(save.resultIndex),
                      uint16_t(save.namesBuilt), save.status, uint16_t(save.fromEmbeddedStream));
}

void recordUnwritten(const QString& path, UnwrittenResult::Why why)
{
    GlobalState& g = globalState;
    g.unwrittenResults.append({g.resultNames.size() - 1, QFileInfo(path).fileName(), why,
                               clearName(path, platform::IoOutcome::ok()), platform::IoOutcome::ok()});
}

bool validateAndWrite(SaveFile& save, const platform::IoOutcome& rebuilt, const QString& finalPath,
                      const QString& failedOutputPath, const QString& displayName, Copy copy)
{
    // Written or refused, the rebuilt image is not read again.
    struct DiscardRebuilt {
        ~DiscardRebuilt() { scratchfiles::discard(globalState.rebuiltTempPath); }
    } discardRebuilt;
    // Once the stop has come, the image's scan may have been cut short: it
    // is neither kept nor listed, so only images finished before the stop
    // are.
    if (stoprequest::seen())
        return false;
    // A rebuild cut short may still decode (a premature end is only a
    // warning): it is never taken for the image. Nor is anything rebuilt
    // around bytes that could not be read, however well it decodes.
    const bool decodes =
        rebuilt.succeeded() && !readfailure::seen() && decodecheck::decodes(globalState.rebuiltTempPath);
    if (!rebuilt.succeeded() || readfailure::seen()) {
        recordNoFile(save, finalPath, displayName, rebuilt, Name::Meant);
        return true;
    }
    if (decodes) {
        if (globalState.skipFile != 0)
            return true; // nothing is written while a skip answer stands
        const passoutputs::Claimed output = passoutputs::claim(finalPath, displayName);
        const platform::IoOutcome written = writeOutput(save, output.path, copy);
        if (!written.succeeded())
            recordNoFile(save, output.path, output.displayName, written, Name::Claimed);
        else
            recordResult(save, output.path, output.displayName);
        return true;
    }
    if (skipAnswerStands())
        return false;
    // Listed though not written: under a name of its own all the same, so
    // that its row never shows or saves another image's file. (Its recorded
    // path is only a label: the caller's, unless the name changed.)
    const passoutputs::Claimed listed = passoutputs::claim(finalPath, displayName);
    save.status = save.codeMarkerMissing;
    recordResult(save, listed.path == finalPath ? failedOutputPath : listed.path, listed.displayName);
    recordUnwritten(listed.path, UnwrittenResult::Why::DoesNotDecode);
    return true;
}

DriverEnd::~DriverEnd()
{
    scratchfiles::discardAll();
    TempFolderWiper().wipeTempFolder(scratchFolder());
    globalState.thumbnailTempState = 0;
}

} // namespace repairsteps
