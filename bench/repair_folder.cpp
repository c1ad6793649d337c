// Development tool: repairs every JPEG of a folder through the engine into a
// work folder and prints, per file, the result names and the time taken; a
// name listed without a file of this run (an image that does not decode, the
// main image of an invalid file) is marked right after it with why.
// Each of those, an image that could not be written (a full or read-only
// disk) and a photo left without a repaired main image for another reason (it
// could not be read: no permission, a failing card, no file at all under a
// photo's name; nothing rebuilt from it decodes) are named on stderr with the
// reason, and the tool then ends with status 1, as it does at once for a
// folder that cannot be listed, a work folder that is the folder of the
// photos (or whose thumbnail folder is) and one that holds files it did not
// make there (a copy of one of its work folders included), and at its end
// when its own listing could not be written. No photo of the run, and no
// file of a folder it did not make, is ever written over or removed.
//
//   repair_folder <folder with JPEGs> <work folder: new (made in an existing folder), empty, or an earlier run's>

#include "devsupport/RepairRun.h"
#include "devsupport/WorkFolderMark.h"
#include "engine/JpegSuffixes.h"
#include "engine/PassOutputs.h"
#include "engine/RunState.h"
#include "engine/StagingFile.h"
#include "engine/ThumbnailNames.h"
#include "platform/AbsolutePath.h"
#include "platform/FailureReason.h"
#include "platform/FileIdentity.h"
#include "platform/FileSizeLimitSignal.h"
#include "platform/FolderWalk.h"
#include "platform/PathBytes.h"
#include "platform/TempFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

// The folders of one run, each spelled as the system reaches it from the
// argument, so that the listing, the reads, the writes and the checks below
// all meet the same folder. Each ends in "/".
struct RunFolders {
    QString sources;
    QString work;
    QString thumbnails;
};

// An empty argument names no folder, and stays empty: to the system it
// reaches nothing, neither the working folder nor "/".
QString folderOf(const QString& argument)
{
    const QString folder = platform::absolutePath(argument);
    return folder.isEmpty() ? folder : folder + QStringLiteral("/");
}

RunFolders foldersOf(const QString& sourcesArgument, const QString& workArgument)
{
    const QString work = folderOf(workArgument);
    return {folderOf(sourcesArgument), work, work.isEmpty() ? work : thumbnailnames::folder(work)};
}

// The entries of folder with a JPEG's name, by name: each is a source, and
// one that is no file (a folder, a named pipe, a socket, a link to a device
// or to nowhere) is refused by its repair with the reason, never passed
// over. Failed when the folder cannot be listed.
platform::IoOutcome listPhotos(const QString& folder, QStringList& files)
{
    const QByteArray path = platform::pathBytes(folder);
    const platform::FolderNames listed = platform::namesIn(path, platform::FinalLink::Followed);
    if (!listed.io.succeeded())
        return listed.io;
    for (const QByteArray& name : listed.names) {
        const QString decoded = platform::pathText(name);
        // Hidden files are left out, as a file manager leaves them out.
        if (decoded.startsWith(QLatin1Char('.')) || !jpegsuffixes::isJpegSuffix(QFileInfo(decoded).suffix()))
            continue;
        // Only an entry gone since it was listed is no photo. One that
        // cannot be looked at (a loop of links, a link that leads nowhere,
        // no permission) may be the user's photo all the same: its repair
        // names why it cannot be read, and the folder's other photos are
        // repaired.
        struct stat status {};
        if (lstat((path + name).constData(), &status) != 0 && errno == ENOENT)
            continue;
        files.append(decoded);
    }
    files.sort();
    return platform::IoOutcome::ok();
}

// Outputs written among the photos would take their names: a work folder
// that is the folder of the photos, or whose thumbnail folder is, whatever
// path reaches it, is named. Nothing may be made or cleared before this.
std::optional<QString> workFolderAmongThePhotos(const RunFolders& folders)
{
    const std::optional<platform::FileIdentity> sourceFolder = platform::fileIdentity(folders.sources);
    for (const QString& folder : {folders.work, folders.thumbnails}) {
        if (sourceFolder && platform::fileIdentity(folder) == sourceFolder)
            return folder;
    }
    return std::nullopt;
}

void nameUnmade(const QString& folder, const platform::IoOutcome& io)
{
    std::fprintf(stderr, "repair_folder: cannot make the work folder %s: %s\n", platform::pathBytes(folder).constData(),
                 qPrintable(platform::failureReason(io.error)));
}

void nameRefused(const QString& folder, const char* why)
{
    std::fprintf(stderr, "repair_folder: cannot write into %s: %s\n", platform::pathBytes(folder).constData(), why);
}

// Makes or finds the work folder, then its thumbnail folder, and takes each
// only when it is the tool's own: files under the outputs' names in any
// other folder are the user's, never an earlier run's to be replaced or
// removed. A folder refused, or one that cannot be looked into, is named
// before anything is written into it or cleared there. The work folder is
// the one given, a link to one included; its thumbnail folder is the tool's
// own, never a link planted there.
bool takeWorkFolders(const RunFolders& folders)
{
    const std::pair<QString, platform::FinalLink> workFolders[] = {
        {folders.work, platform::FinalLink::Followed}, {folders.thumbnails, platform::FinalLink::NotFollowed}};
    for (const auto& [folder, link] : workFolders) {
        const workfoldermark::Judged judged = workfoldermark::take(folder, link);
        switch (judged.verdict) {
        case workfoldermark::Verdict::Taken:
            continue;
        case workfoldermark::Verdict::HoldsOthers:
            nameRefused(folder, "it holds files this tool did not make; give a new or empty folder, or one an "
                                "earlier run of it made");
            return false;
        case workfoldermark::Verdict::MarkedElsewhere:
            nameRefused(folder, "it holds files this tool did not make here (it is a copy or a restore of a work "
                                "folder, or its disk renumbers its folders); give a new or empty folder");
            return false;
        case workfoldermark::Verdict::NoBirthTime:
            nameRefused(folder, "it holds files, and its disk does not record when a folder was made, by which this "
                                "tool knows its own; give a new or empty folder");
            return false;
        case workfoldermark::Verdict::Failed:
            nameUnmade(folder, judged.io);
            return false;
        }
    }
    return true;
}

// Removes what killed runs left half written; the staging files of runs
// still writing here stay, and so does every photo of this run (they are
// noted first). Whether each was cleared: one that cannot be is named.
bool clearStaleStagingFiles(const RunFolders& folders)
{
    bool allCleared = true;
    for (const QString& folder : {folders.work, folders.thumbnails}) {
        for (const staging::Uncleared& left : staging::removeStale(folder)) {
            std::fprintf(stderr,
                         left.of == staging::Uncleared::Of::File ? "repair_folder: cannot clear the staging file %s: %s\n"
                                                                 : "repair_folder: cannot clear the staging files in %s: %s\n",
                         platform::pathBytes(left.path).constData(),
                         qPrintable(platform::failureReason(left.io.error)));
            allCleared = false;
        }
    }
    return allCleared;
}

// The result names of a source as listed: each one that has no file of
// this run is marked right after its name, with why.
QString listedResults(const SourceOutcome& outcome)
{
    QStringList listed;
    for (qsizetype i = 0; i < outcome.resultNames.size(); ++i) {
        const QString why = outcome.whyNotWritten(i);
        listed << (why.isEmpty() ? outcome.resultNames.at(i)
                                 : outcome.resultNames.at(i) + QStringLiteral(" [not written: %1]").arg(why));
    }
    return listed.join(QStringLiteral(" | "));
}

// What repairing every photo came to.
struct RepairsDone {
    bool anyFailed = false;
    // The first write of the listing to stdout that failed, and why.
    platform::IoOutcome listingWritten;
};

// Repairs the photo name, lists it on stdout and names each failure on
// stderr.
void repairAndList(const QString& name, const RunFolders& folders, RepairsDone& done)
{
    const devsupport::RepairOutcome outcome = devsupport::repairOne(folders.sources + name, folders.work);
    const QList<SourceFailure> failures = outcome.failures(name, ListedWithoutFile::Named);
    const bool notRepaired = !failures.isEmpty() && failures.constFirst().of == SourceFailure::Of::Source;
    if (std::printf("%-50s %9.2f ms  %s%s%s%s\n", platform::pathBytes(name).constData(), outcome.milliseconds,
                    platform::pathBytes(listedResults(outcome)).constData(), outcome.invalid ? "  [invalid]" : "",
                    outcome.writeFailures.isEmpty() ? "" : "  [not written]", notRepaired ? "  [not repaired]" : "")
            < 0
        && done.listingWritten.succeeded())
        done.listingWritten = platform::IoOutcome::failedNow();
    for (const SourceFailure& failure : failures) {
        if (failure.of == SourceFailure::Of::Write)
            std::fprintf(stderr, "%s: %s not written: %s\n", platform::pathBytes(name).constData(),
                         platform::pathBytes(failure.name).constData(), qPrintable(failure.reason));
        else
            std::fprintf(stderr, "%s: %s\n", platform::pathBytes(name).constData(), qPrintable(failure.reason));
    }
    done.anyFailed = done.anyFailed || !failures.isEmpty();
}

// Puts each folder the run made or renamed into on the disk; whether all
// of them are. One that is not is named.
bool flushFolders(staging::RenamedFolders& renamed)
{
    bool allFlushed = true;
    for (const staging::RenamedFolders::Unflushed& folder : renamed.flush()) {
        std::fprintf(stderr, "repair_folder: cannot put the folder %s on the disk: %s\n",
                     platform::pathBytes(folder.folder).constData(),
                     qPrintable(platform::failureReason(folder.io.error)));
        allFlushed = false;
    }
    return allFlushed;
}

} // namespace

int main(int argc, char** argv)
{
    // A write past a file size limit fails and is named like a full disk's.
    platform::failWritesPastFileSizeLimit();
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: repair_folder <folder with JPEGs> <work folder>\n");
        return 2;
    }
    if (platform::systemTempFolder().isEmpty()) {
        std::fprintf(stderr, "repair_folder: no private scratch folder can be made in %s: %s\n",
                     platform::pathBytes(platform::sharedTemporaryFolder()).constData(),
                     qPrintable(platform::failureReason(platform::temporaryFolderMade().error)));
        return 1;
    }
    // The folders' names as given, bytes kept (app.arguments() would lose
    // those that are not valid UTF-8).
    const RunFolders folders = foldersOf(platform::pathText(argv[1]), platform::pathText(argv[2]));
    // A folder that is not there or cannot be listed is refused, not taken
    // for one without photos.
    QStringList files;
    if (const platform::IoOutcome listed = listPhotos(folders.sources, files); !listed.succeeded()) {
        std::fprintf(stderr, "repair_folder: cannot read the folder %s: %s\n", argv[1],
                     qPrintable(platform::failureReason(listed.error)));
        return 1;
    }
    if (const std::optional<QString> refused = workFolderAmongThePhotos(folders)) {
        std::fprintf(stderr,
                     "repair_folder: cannot write into %s: it is the folder of the photos, whose names "
                     "the outputs would take; give a work folder of its own\n",
                     platform::pathBytes(*refused).constData());
        return 1;
    }
    // Each folder the run makes, and each that takes outputs, is put on the
    // disk once, at the end (after its last rename), so that the run's
    // folders and names survive a power cut.
    staging::RenamedFolders renamed;
    if (!takeWorkFolders(folders))
        return 1;
    // No output and no clearing ever touches a photo of the run.
    runstate::reset(runstate::Pass::Running);
    QStringList sourcePaths;
    for (const QString& name : files)
        sourcePaths.append(folders.sources + name);
    passoutputs::noteSources(sourcePaths);
    RepairsDone done;
    done.anyFailed = !clearStaleStagingFiles(folders);
    for (const QString& name : files)
        repairAndList(name, folders, done);
    done.anyFailed = !flushFolders(renamed) || done.anyFailed;
    // A listing that did not reach its reader is a failed run too.
    if (std::fflush(stdout) != 0 && done.listingWritten.succeeded())
        done.listingWritten = platform::IoOutcome::failedNow();
    if (!done.listingWritten.succeeded()) {
        std::fprintf(stderr, "repair_folder: cannot write the listing: %s\n",
                     qPrintable(platform::failureReason(done.listingWritten.error)));
        return 1;
    }
    return done.anyFailed ? 1 : 0;
}
