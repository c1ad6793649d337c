// A download's file, written straight through its descriptor.
#include "update/DownloadFile.h"

#include "platform/FailureReason.h"

#include <cerrno>

#include <unistd.h>

DownloadFile::DownloadFile(const QString& path)
    : path(path)
{
}

DownloadFile::~DownloadFile()
{
    close();
}

void DownloadFile::openOn(int descriptor)
{
    close();
    fd = descriptor;
    failure = platform::IoOutcome::ok();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DownloadFile::writeData(const char* data, qint64 size)
{
    if (fd < 0 || !failure.succeeded())
        return -1;
    qint64 written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A full disk takes what fits first: that part counts as written.
            failure = n < 0 ? platform::IoOutcome::failedNow() : platform::IoOutcome::failed(EIO);
            setErrorString(platform::failureReason(failure.error));
            return written > 0 ? written : -1;
        }
        written += n;
    }
    return written;
}

void DownloadFile::close()
{
    if (fd >= 0) {
        // The descriptor is released even when close fails: never retried.
        if (::close(fd) != 0 && failure.succeeded()) {
            failure = platform::IoOutcome::failedNow();
            setErrorString(platform::failureReason(failure.error));
        }
        fd = -1;
    }
    QIODevice::close();
}

platform::IoOutcome DownloadFile::finish()
{
    close();
    return failure;
}
