// Overwrites one file with zeros and removes it, never through a link.

#include "platform/FileWipe.h"

#include "platform/FileFill.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void wipeFile(const QString& path, WipeSync sync)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (lstat(name.constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return;
    if (S_ISREG(status.st_mode)) {
        // O_NOFOLLOW: should the entry have become a link since it was
        // looked at, the open fails instead of reaching the link's target.
        const int fd = open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        QFile file;
        if (fd >= 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            fillFile(file, 0);
            file.close();
            if (sync == WipeSync::Yes)
                fsync(fd);
        }
        if (fd >= 0)
            close(fd);
    }
    unlink(name.constData());
}

} // namespace platform
