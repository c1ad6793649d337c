// Makes one folder and says whether there is one afterwards, or why not.

#include "platform/MakeFolder.h"

#include "platform/PathBytes.h"

#include <cerrno>

#include <sys/stat.h>

namespace platform {

MadeFolder makeFolder(const QString& path, FinalLink finalLink)
{
    const QByteArray name = pathBytes(path);
    if (mkdir(name.constData(), 0777) == 0)
        return MadeFolder {IoOutcome::ok(), FolderOrigin::MadeNow};
    const int error = errno;
    struct stat status {};
    if (error != EEXIST)
        return MadeFolder {IoOutcome::failed(error)};
    // Something stands there: a folder is fine, anything else is not one,
    // and when it cannot be looked at the look's own reason is told.
    // A separator at the end would make lstat look through a link.
    QByteArray entry = name;
    while (entry.size() > 1 && entry.endsWith('/'))
        entry.chop(1);
    const int looked =
        finalLink == FinalLink::Followed ? stat(name.constData(), &status) : lstat(entry.constData(), &status);
    if (looked != 0)
        return MadeFolder {IoOutcome::failedNow()};
    return MadeFolder {S_ISDIR(status.st_mode) ? IoOutcome::ok() : IoOutcome::failed(ENOTDIR)};
}

} // namespace platform
