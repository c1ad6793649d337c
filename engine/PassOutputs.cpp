// The names the outputs of one repair pass take, each once.

#include "engine/PassOutputs.h"

#include "engine/ConflictNames.h"
#include "platform/AbsolutePath.h"
#include "platform/FailureReason.h"
#include "platform/FileIdentity.h"
#include "platform/FolderEntry.h"
#include "platform/PathBytes.h"

#include <QSet>

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace passoutputs {

namespace {

// All three belong to the thread that runs the pass, as the rest of its
// record.
QSet<QString>& claimedPaths()
{
    static QSet<QString> paths;
    return paths;
}

QSet<QString>& writtenPaths()
{
    static QSet<QString> paths;
    return paths;
}

QSet<platform::FileIdentity>& sourceFiles()
{
    static QSet<platform::FileIdentity> files;
    return files;
}

// Whether what stands in the place of entry's folder is neither a folder
// nor a link (a file, or nothing as far as the system goes): then nothing
// can stand under the name either. A link there is never followed, so what
// may stand beyond it is not known.
bool noFolderStandsFor(const platform::FolderEntry& entry)
{
    struct stat status {};
    if (lstat(entry.folderPath.constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode);
}

} // namespace

bool isSource(const platform::FileIdentity& file)
{
    return sourceFiles().contains(file);
}

void forgetAll()
{
    claimedPaths().clear();
    writtenPaths().clear();
    sourceFiles().clear();
}

void noteSources(const QStringList& paths)
{
    // One that cannot be looked at now is not there to be written over.
    sourceFiles().unite(platform::fileIdentities(paths));
}

bool holdsSource(const QString& path)
{
    if (sourceFiles().isEmpty())
        return false;
    const std::optional<platform::FileIdentity> file = platform::fileIdentity(path);
    return file && isSource(*file);
}

Claimed nameFor(const QString& path, const QString& displayName)
{
    const QSet<QString>& claimed = claimedPaths();
    // The folder is kept as the caller wrote it, doubled separators and all.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = path.left(cut);
    const QString name = path.mid(cut);
    Claimed output{path, displayName};
    for (int n = 1; claimed.contains(platform::tidyPath(output.path)); ++n) {
        const QString copy = conflictnames::copyName(n, name);
        output = {folder + copy, QLatin1Char('/') + copy};
    }
    return output;
}

Claimed claim(const QString& path, const QString& displayName)
{
    const Claimed output = nameFor(path, displayName);
    claimedPaths().insert(platform::tidyPath(output.path));
    return output;
}

bool written(const QString& path)
{
    return writtenPaths().contains(platform::tidyPath(path));
}

void noteWritten(const QString& path)
{
    writtenPaths().insert(platform::tidyPath(path));
}

platform::IoOutcome removeEarlier(const QString& path, platform::FinalLink folderLink)
{
    if (path.isEmpty() || written(path))
        return platform::IoOutcome::ok();
    const platform::FolderEntry entry(platform::pathBytes(path), folderLink);
    if (!entry.opened.succeeded())
        return entry.opened.error == ENOENT || noFolderStandsFor(entry) ? platform::IoOutcome::ok() : entry.opened;
    // The file the name leads to, a link followed: a link to a source is
    // one of the user's own names for it, and stays too.
    struct stat status {};
    if (fstatat(entry.folder.get(), entry.name.constData(), &status, 0) == 0 && isSource({status.st_dev, status.st_ino}))
        return platform::IoOutcome::failed(platform::kHoldsASource);
    // Only the entry goes; a folder under the name stands, as no image.
    const platform::IoOutcome removed = entry.remove();
    return removed.error == EISDIR ? platform::IoOutcome::ok() : removed;
}

} // namespace passoutputs
