// Zeros and removes the files of a folder tree below the temporary folder.

#include "engine/TempFolderWiper.h"

#include "platform/FileFill.h"
#include "platform/FileWipe.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFile>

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

} // namespace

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
    if (!S_ISDIR(status.st_mode)) {
        wipeFile(path);
        return;
    }
    // No Hidden and no System in the filter: those entries are not listed.
    const QDir folder(path);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::Files | QDir::Drives, QDir::NoSort);
    for (const QString& name : names) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        wipeFolderTree(path.endsWith(QLatin1Char('/')) ? path + name : path + QStringLiteral("//") + name);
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
