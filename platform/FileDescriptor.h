#pragma once

// A file descriptor owned by one scope, and whole reads from one.

#include <cstddef>

#include <sys/types.h>

namespace platform {

// Closes the descriptor it holds when it goes; -1 holds none.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// Reads from fd into data until size bytes came or the file ended, going on
// after an interrupted or short read: the count read, or -1 when a read
// failed (errno says why), never a short count for a failure.
[[nodiscard]] ssize_t readUpTo(int fd, char* data, size_t size);
// The same, from offset in the file (pread): the descriptor's own position
// is neither used nor moved.
[[nodiscard]] ssize_t readUpTo(int fd, char* data, size_t size, off_t offset);

} // namespace platform
