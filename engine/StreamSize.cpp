// Measures an open stream without moving it.

#include "engine/StreamSize.h"

#include "engine/ReadFailure.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace streamsize {
namespace {

// The system's size of a stream that can hold no unwritten bytes: one on a
// regular file whose descriptor was opened for reading only.
std::optional<int64_t> sizeOnDisk(FILE* file)
{
    const int fd = fileno(file);
    struct stat status {};
    if (fd < 0 || (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY || fstat(fd, &status) != 0
        || !S_ISREG(status.st_mode))
        return std::nullopt;
    return int64_t(status.st_size);
}

} // namespace

std::optional<int64_t> of(FILE* file)
{
    if (file == nullptr) {
        errno = EBADF;
        return std::nullopt;
    }
    if (const std::optional<int64_t> size = sizeOnDisk(file))
        return size;
    const off_t at = ftello(file);
    if (at < 0 || fseeko(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, at, SEEK_SET) != 0)
        return std::nullopt;
    return int64_t(end);
}

std::optional<int64_t> ofInput(FILE* file)
{
    if (file == nullptr)
        return 0;
    const std::optional<int64_t> size = of(file);
    if (!size)
        readfailure::note(errno);
    return size;
}

} // namespace streamsize
