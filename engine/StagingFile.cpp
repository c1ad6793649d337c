// The staging file of one output write: made under a name of its own, locked
// while in use, renamed once whole; and the clearing of those killed runs left.

#include "engine/StagingFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace staging {

namespace {

const QLatin1StringView kNameStart("~staging");
const QLatin1StringView kNameEnd(".part");

// Short: the final name beside it may already be as long as a name can be.
QByteArray freshPath(const QString& folder)
{
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 36);
    return QFile::encodeName(folder + QLatin1Char('/') + kNameStart + QLatin1Char('-') + token + kNameEnd);
}

// Removes the entry at path when it is still the file behind fd.
void removeIfStill(const QByteArray& path, int fd)
{
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino)
        ::unlink(path.constData());
}

} // namespace

bool isStagingName(const QString& fileName)
{
    return fileName.startsWith(kNameStart) && fileName.endsWith(kNameEnd);
}

void removeStale(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                     | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isStagingName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // Only the entry is removed: a link under the name leaves its target.
            if (errno == ELOOP)
                ::unlink(path.constData());
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
            ::remove(path.constData()); // never a writer's: an empty folder or a device node
        else if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeIfStill(path, fd); // nobody holds it: its writer is gone
        ::close(fd);
    }
}

File::File(const QString& folder)
{
    // A random name taken only if nobody holds it yet (O_EXCL); a clash is
    // all but impossible, but costs only another try.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = freshPath(folder);
        fd_ = ::open(path_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Where the file system has no locks the write goes on unlocked: a
        // clearing run removes only files it could lock itself.
        const bool locked = flock(fd_, LOCK_EX) == 0;
        struct stat st {};
        // A clearing run may have removed the file between its creation
        // and the lock: then it is no longer ours to write.
        if (!locked || (fstat(fd_, &st) == 0 && st.st_nlink > 0))
            return;
        ::close(fd_);
        fd_ = -1;
        errno = EEXIST;
    }
    created_ = platform::IoOutcome::failedNow();
}

File::~File()
{
    if (fd_ < 0)
        return;
    if (!moved_)
        removeIfStill(path_, fd_);
    ::close(fd_);
}

FILE* File::openStream() const
{
    if (fd_ < 0) {
        errno = created_.error;
        return nullptr;
    }
    // A second descriptor of the same open file: the stream's close leaves
    // the lock, which lasts until the file has its final name.
    const int streamFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0)
        return nullptr;
    FILE* stream = fdopen(streamFd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(streamFd);
        errno = error;
    }
    return stream;
}

platform::IoOutcome File::moveTo(const QString& finalPath)
{
    if (fd_ < 0)
        return created();
    if (::rename(path_.constData(), QFile::encodeName(finalPath).constData()) != 0)
        return platform::IoOutcome::failedNow();
    moved_ = true;
    return platform::IoOutcome::ok();
}

} // namespace staging
