// Zeros and removes the files of a folder tree below the temporary folder.

#include "engine/TempFolderWiper.h"

#include "platform/FileFill.h"
#include "platform/FileWipe.h"
#include "platform/FolderWalk.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <optional>

#include <sys/stat.h>

namespace {

// The entry a path names, without trailing separators: those would make the
// system follow a link named by the path.
QString entryPath(const QString& path)
{
    QString entry = path;
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    return entry;
}

// lstat: the status of the entry itself, never of a link's target.
bool entryStatus(const QString& path, struct stat& status)
{
    return lstat(platform::pathBytes(entryPath(path)).constData(), &status) == 0;
}

// Hidden entries are left alone, and so are system ones: what is neither a
// folder nor a file, even through a link (a link to nowhere, a pipe, a
// socket, a device).
bool isWiped(const QByteArray& name, const QByteArray& path)
{
    struct stat status {};
    return !name.startsWith('.') && stat(path.constData(), &status) == 0
        && (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode));
}

} // namespace

TempFolderWiper::TempFolderWiper(const QStringList& spared)
    : spared_(platform::fileIdentities(spared))
{
}

void TempFolderWiper::wipeTempFolder(const QString& path)
{
    if (!path.isEmpty())
        wipeFolderTree(path);
}

void TempFolderWiper::wipeFolderTree(const QString& path)
{
    struct stat status {};
    if (!entryStatus(path, status))
        return;
    if (!spared_.isEmpty()) {
        const std::optional<platform::FileIdentity> file = platform::fileIdentity(entryPath(path));
        if (file && spared_.contains(*file))
            return;
    }
    if (!S_ISDIR(status.st_mode)) {
        wipeFile(path);
        return;
    }
    const QByteArray folder = platform::pathBytes(entryPath(path));
    for (const QByteArray& name : platform::namesIn(folder, platform::FinalLink::NotFollowed).names) {
        if (!isWiped(name, folder + '/' + name))
            continue;
        const QString entry = platform::pathText(name);
        wipeFolderTree(path.endsWith(QLatin1Char('/')) ? path + entry : path + QStringLiteral("//") + entry);
    }
}

void TempFolderWiper::wipeFile(const QString& path)
{
    // The wipe reports no failure: what cannot be zeroed or removed stays.
    (void)platform::wipeFile(entryPath(path), platform::WipeSync::No);
}

void TempFolderWiper::overwriteFileContent(QFile& file, char fill)
{
    (void)platform::fillFile(file, fill);
}
