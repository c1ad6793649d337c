// Overwrites one file with zeros and removes it, never through a link nor
// into a file that another name still holds.

#include "platform/FileWipe.h"

#include "platform/FileFill.h"
#include "platform/PathBytes.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

IoOutcome wipeFile(const QString& path, WipeSync sync)
{
    const QByteArray name = pathBytes(path);
    struct stat status {};
    if (lstat(name.constData(), &status) != 0)
        return IoOutcome::failedNow();
    if (S_ISDIR(status.st_mode))
        return IoOutcome::failed(EISDIR);
    IoOutcome zeroed = IoOutcome::ok();
    if (S_ISREG(status.st_mode)) {
        // O_NOFOLLOW: should the entry have become a link since it was
        // looked at, the open fails instead of reaching the link's target.
        const int fd = open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        QFile file;
        if (fd < 0 || fstat(fd, &opened) != 0) {
            zeroed = IoOutcome::failedNow();
        } else if (opened.st_nlink != 1) {
            // A hard link elsewhere holds the same bytes: they are someone
            // else's too, so only this name goes.
        } else if (S_ISREG(opened.st_mode) && file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            zeroed = fillFile(file, 0);
            file.close();
            if (sync == WipeSync::Yes && fsync(fd) != 0 && zeroed.succeeded())
                zeroed = IoOutcome::failedNow();
        }
        if (fd >= 0)
            close(fd);
    }
    // Removed even when the zeros could not be written.
    if (unlink(name.constData()) != 0)
        return IoOutcome::failedNow();
    return zeroed;
}

} // namespace platform
