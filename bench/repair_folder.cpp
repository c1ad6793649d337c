// Development tool: repairs every JPEG of a folder through the engine into a
// work folder and prints, per file, the result names and the time taken; a
// name listed without a file of this run (an image that does not decode, the
// main image of an invalid file) is marked right after it with why.
// Each of those, an image that could not be written (a full or read-only
// disk) and a photo left without a repaired main image for another reason (it
// could not be read: no permission, a failing card, no file at all under a
// photo's name; nothing rebuilt from it decodes) are named on stderr with the
// reason, and the tool then ends with status 1, as it does at once for a
// folder that cannot be listed or a work folder that is the folder of the
// photos (or whose thumbnail folder is), and at its end when its own listing
// could not be written. No photo of the run is ever written over or removed.
//
//   repair_folder <folder with JPEGs> <work folder (made in an existing folder)>

#include "devsupport/RepairRun.h"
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

// The entries of folder with a JPEG's name, by name: each is a source, and
// one that is no file (a folder, a named pipe, a socket, a link to a device)
// is refused by its repair with the reason, never passed over. Failed when
// the folder cannot be listed, or an entry cannot be looked at: a photo may
// be behind it.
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
        // Gone since it was listed, or a link that leads nowhere: no photo.
        // One that cannot be looked at for another reason (a loop of links,
        // no permission) may still be a photo: its repair names why it
        // cannot be read, and the folder's other photos are repaired.
        struct stat status {};
        if (stat((path + '/' + name).constData(), &status) != 0 && errno == ENOENT)
            continue;
        files.append(decoded);
    }
    files.sort();
    return platform::IoOutcome::ok();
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

} // namespace

int main(int argc, char** argv)
{
    // A write past a file size limit fails and is named like a full disk's.
    platform::failWritesPastFileSizeLimit();
    QCoreApplication app(argc, argv);
    // The folders' names as given, bytes kept (app.arguments() would lose
    // those that are not valid UTF-8).
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(platform::pathText(argv[i]));
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: repair_folder <folder with JPEGs> <work folder>\n");
        return 2;
    }
    if (platform::systemTempFolder().isEmpty()) {
        std::fprintf(stderr, "repair_folder: no private scratch folder can be made in %s: %s\n",
                     platform::pathBytes(platform::sharedTemporaryFolder()).constData(),
                     qPrintable(platform::failureReason(platform::temporaryFolderMade().error)));
        return 1;
    }
    // A folder that is not there or cannot be listed is refused, not taken
    // for one without photos.
    QStringList files;
    if (const platform::IoOutcome listed = listPhotos(args[1], files); !listed.succeeded()) {
        std::fprintf(stderr, "repair_folder: cannot read the folder %s: %s\n", platform::pathBytes(args[1]).constData(),
                     qPrintable(platform::failureReason(listed.error)));
        return 1;
    }
    const QString sources = platform::absolutePath(args[1]) + QStringLiteral("/");
    const QString work = platform::absolutePath(args[2]) + QStringLiteral("/");
    const QString thumbnails = thumbnailnames::folder(work);
    // Outputs written among the photos would take their names: a work folder
    // that is the folder of the photos, or whose thumbnail folder is,
    // whatever path reaches it, is refused before anything is made or
    // cleared.
    const std::optional<platform::FileIdentity> sourceFolder = platform::fileIdentity(sources);
    for (const QString& folder : {work, thumbnails}) {
        if (sourceFolder && platform::fileIdentity(folder) == sourceFolder) {
            std::fprintf(stderr,
                         "repair_folder: cannot write into %s: it is the folder of the photos, whose names "
                         "the outputs would take; give a work folder of its own\n",
                         platform::pathBytes(folder).constData());
            return 1;
        }
    }
    // Each folder the run makes, and each that takes outputs, is put on the
    // disk once, at the end (after its last rename), so that the run's
    // folders and names survive a power cut.
    staging::RenamedFolders renamed;
    // The work folder is the one given, a link to one included; its
    // thumbnail folder is the tool's own, never a link planted there.
    for (const auto& [folder, finalLink] : {std::pair(work, platform::FinalLink::Followed),
                                            std::pair(thumbnails, platform::FinalLink::NotFollowed)}) {
        if (const platform::IoOutcome made = staging::makeFolder(folder, finalLink); !made.succeeded()) {
            std::fprintf(stderr, "repair_folder: cannot make the work folder %s: %s\n", platform::pathBytes(folder).constData(),
                         qPrintable(platform::failureReason(made.error)));
            return 1;
        }
    }
    // A run that was killed may have left a partly written output behind;
    // the staging files of runs still writing here stay. One that cannot be
    // cleared is named, and fails the run.
    bool anyFailed = false;
    for (const QString& folder : {work, thumbnails}) {
        for (const staging::Uncleared& left : staging::removeStale(folder)) {
            std::fprintf(stderr,
                         left.of == staging::Uncleared::Of::File ? "repair_folder: cannot clear the staging file %s: %s\n"
                                                                 : "repair_folder: cannot clear the staging files in %s: %s\n",
                         platform::pathBytes(left.path).constData(),
                         qPrintable(platform::failureReason(left.io.error)));
            anyFailed = true;
        }
    }

    runstate::reset(runstate::Pass::Running);
    // No output and no clearing ever touches a photo of the run.
    QStringList sourcePaths;
    for (const QString& name : files)
        sourcePaths.append(sources + name);
    passoutputs::noteSources(sourcePaths);
    // The first write of the listing to stdout that failed, and why.
    platform::IoOutcome listingWritten;
    for (const QString& name : files) {
        const devsupport::RepairOutcome outcome = devsupport::repairOne(sources + name, work);
        const QList<SourceFailure> failures = outcome.failures(name, ListedWithoutFile::Named);
        const bool notRepaired = !failures.isEmpty() && failures.constFirst().of == SourceFailure::Of::Source;
        if (std::printf("%-50s %9.2f ms  %s%s%s%s\n", platform::pathBytes(name).constData(), outcome.milliseconds,
                        platform::pathBytes(listedResults(outcome)).constData(), outcome.invalid ? "  [invalid]" : "",
                        outcome.writeFailures.isEmpty() ? "" : "  [not written]", notRepaired ? "  [not repaired]" : "")
                < 0
            && listingWritten.succeeded())
            listingWritten = platform::IoOutcome::failedNow();
        for (const SourceFailure& failure : failures) {
            if (failure.of == SourceFailure::Of::Write)
                std::fprintf(stderr, "%s: %s not written: %s\n", platform::pathBytes(name).constData(),
                             platform::pathBytes(failure.name).constData(),
                             qPrintable(failure.reason));
            else
                std::fprintf(stderr, "%s: %s\n", platform::pathBytes(name).constData(), qPrintable(failure.reason));
        }
        anyFailed = anyFailed || !failures.isEmpty();
    }
    for (const staging::RenamedFolders::Unflushed& folder : renamed.flush()) {
        std::fprintf(stderr, "repair_folder: cannot put the folder %s on the disk: %s\n",
                     platform::pathBytes(folder.folder).constData(),
                     qPrintable(platform::failureReason(folder.io.error)));
        anyFailed = true;
    }
    // A listing that did not reach its reader is a failed run too.
    if (std::fflush(stdout) != 0 && listingWritten.succeeded())
        listingWritten = platform::IoOutcome::failedNow();
    if (!listingWritten.succeeded()) {
        std::fprintf(stderr, "repair_folder: cannot write the listing: %s\n",
                     qPrintable(platform::failureReason(listingWritten.error)));
        return 1;
    }
    return anyFailed ? 1 : 0;
}
