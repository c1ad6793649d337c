// Opens a file to read only when it is a regular file, never waiting.

#include "platform/RegularFile.h"

#include "platform/FailureReason.h"
#include "platform/PathBytes.h"

#include <QChar>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OpenedStream openRegularFile(const QString& path)
{
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer;
    // O_NOCTTY keeps a terminal under the name from becoming the program's
    // controlling terminal before it is refused.
    const int fd = ::open(pathBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENXIO) // a socket, or a device without its driver
            return {nullptr, IoOutcome::failed(kNotAFile)};
        if (errno == ENOENT && path.contains(QChar::ReplacementCharacter))
            return {nullptr, IoOutcome::failed(kNameNotInSystemEncoding)};
        return {nullptr, IoOutcome::failedNow()};
    }
    struct stat status {};
    IoOutcome io = IoOutcome::ok();
    FILE* file = nullptr;
    if (fstat(fd, &status) != 0)
        io = IoOutcome::failedNow();
    else if (!S_ISREG(status.st_mode))
        io = IoOutcome::failed(kNotAFile);
    else if (fcntl(fd, F_SETFL, 0) != 0 || (file = fdopen(fd, "rb")) == nullptr)
        io = IoOutcome::failedNow();
    if (file == nullptr)
        ::close(fd);
    return {file, io};
}

} // namespace platform
