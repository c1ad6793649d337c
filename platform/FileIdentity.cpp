// Which file a path names.

#include "platform/FileIdentity.h"

#include "platform/PathBytes.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat status {};
    // Only device and inode are kept, so a symlink, a path with "//" or "/./", or another hard
    // link to the same file all compare equal.
    if (::stat(pathBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity {status.st_dev, status.st_ino};
}

QSet<FileIdentity> fileIdentities(const QStringList& paths)
{
    QSet<FileIdentity> files;
    for (const QString& path : paths) {
        // Two paths that reach one file collapse into a single entry, so the set can hold fewer
        // entries than paths.
        if (const std::optional<FileIdentity> file = fileIdentity(path))
            files.insert(*file);
    }
    return files;
}

} // namespace platform
