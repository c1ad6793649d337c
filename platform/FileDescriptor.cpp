// A file descriptor owned by one scope, and whole reads from one.

#include "platform/FileDescriptor.h"

#include <cerrno>

#include <unistd.h>

namespace platform {
namespace {

// An offset below 0 reads from the descriptor's own position.
ssize_t readWhole(int fd, char* data, size_t size, off_t offset)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = offset < 0 ? ::read(fd, data + got, size - got)
                                     : ::pread(fd, data + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

} // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

ssize_t readUpTo(int fd, char* data, size_t size)
{
    return readWhole(fd, data, size, -1);
}

ssize_t readUpTo(int fd, char* data, size_t size, off_t offset)
{
    // A negative offset is no place in a file: pread refuses it.
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return readWhole(fd, data, size, offset);
}

} // namespace platform
