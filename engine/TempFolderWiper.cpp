// Zeros and removes the files of a folder tree below the temporary folder.

#include "engine/TempFolderWiper.h"

#include "platform/FileFill.h"
#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return lstat(QFile::encodeName(entryPath(path)).constData(), &status) == 0;
}

} // namespace

void TempFolderWiper::wipeTempFolder(const QString& name)
{
    if (name.isEmpty())
        return;
    wipeFolderTree(platform::systemTempFolder() + QLatin1Char('/') + name + QLatin1Char('/'));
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
    struct stat status {};
    if (!entryStatus(path, status))
        return;
    if (S_ISREG(status.st_mode)) {
        // O_NOFOLLOW: should the entry have become a link since it was looked
        // at, the open fails instead of reaching the link's target.
        const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat opened {};
            QFile file;
            if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                && file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
                overwriteFileContent(file, 0);
                file.close();
            } else {
                close(fd);
            }
        }
    }
    // A link, or a file that would not open for writing, is still removed
    // where the file system allows it; removing a link leaves its target.
    QFile::remove(entryPath(path));
}

void TempFolderWiper::overwriteFileContent(QFile& file, char fill)
{
    platform::fillFile(file, fill);
}
