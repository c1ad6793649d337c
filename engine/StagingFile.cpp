// The staging file of one output write: made under a name of its own, locked
// while in use, put on the disk and renamed once whole; and the clearing of
// those killed runs left.

#include "engine/StagingFile.h"

#include "platform/FolderWalk.h"
#include "platform/PathBytes.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdio> // renameat2

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace staging {

namespace {

const QLatin1StringView kNameStart("~staging");
const QLatin1StringView kNameEnd(".part");

// Short: the final name beside it may already be as long as a name can be.
QByteArray randomName()
{
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 36);
    return platform::pathBytes(kNameStart + QLatin1Char('-') + token + kNameEnd);
}

int openFolder(const QString& folder)
{
    return ::open(platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Removes the entry name in the folder when it is still the file behind fd.
// A link under the name is never the file: it stays, and so does its target.
void removeIfStill(int folderFd, const QByteArray& name, int fd)
{
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlinkat(folderFd, name.constData(), 0);
}

// Removes a stale entry that is no writer's file: a link (only the link: its
// target stays as it was), an empty folder or a device node.
void removeNonFile(int folderFd, const QByteArray& name)
{
    struct stat st {};
    if (fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode))
        return;
    ::unlinkat(folderFd, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0);
}

} // namespace

platform::Seam<QByteArray()> freshName(&randomName);

bool isStagingName(const QString& fileName)
{
    return fileName.startsWith(kNameStart) && fileName.endsWith(kNameEnd);
}

void removeStale(const QString& folder)
{
    const int folderFd = openFolder(folder);
    if (folderFd < 0)
        return;
    // What cannot be listed stays for the next run to clear.
    const platform::FolderNames listed = platform::namesIn(platform::pathBytes(folder), platform::FinalLink::Followed);
    for (const QByteArray& name : listed.names) {
        if (!isStagingName(platform::pathText(name)))
            continue;
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP)
                removeNonFile(folderFd, name);
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
            removeNonFile(folderFd, name);
        else if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeIfStill(folderFd, name, fd); // nobody holds it: its writer is gone
        ::close(fd);
    }
    ::close(folderFd);
}

File::File(const QString& folder)
{
    folderFd_ = openFolder(folder);
    if (folderFd_ < 0) {
        created_ = platform::IoOutcome::failedNow();
        return;
    }
    // A random name taken only if nobody holds it yet (O_EXCL); a clash is
    // all but impossible, but costs only another try.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name_ = freshName();
        fd_ = ::openat(folderFd_, name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            error = errno;
            continue;
        }
        // Where the file system has no locks the write goes on unlocked: a
        // clearing run removes only files it could lock itself.
        if (flock(fd_, LOCK_EX) != 0)
            return;
        // A clearing run may have removed the file between its creation
        // and the lock: then it is no longer ours to write, and another name
        // is tried. When that cannot be told, the write fails.
        struct stat st {};
        const bool looked = fstat(fd_, &st) == 0;
        if (looked && st.st_nlink > 0)
            return;
        error = looked ? EEXIST : errno;
        removeIfStill(folderFd_, name_, fd_);
        ::close(fd_);
        fd_ = -1;
    }
    created_ = platform::IoOutcome::failed(error);
}

File::~File()
{
    if (fd_ >= 0) {
        if (!moved_)
            removeIfStill(folderFd_, name_, fd_);
        ::close(fd_);
    }
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

platform::OpenedStream File::openStream() const
{
    if (fd_ < 0)
        return {nullptr, created_};
    // A second descriptor of the same open file: the stream's close leaves
    // the lock, which lasts until the file has its final name.
    const int streamFd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0)
        return {nullptr, platform::IoOutcome::failedNow()};
    FILE* stream = fdopen(streamFd, "wb");
    if (stream == nullptr) {
        const platform::IoOutcome why = platform::IoOutcome::failedNow();
        ::close(streamFd);
        return {nullptr, why};
    }
    return {stream, platform::IoOutcome::ok()};
}

platform::IoOutcome File::moveTo(const QString& finalPath, Taken taken)
{
    if (fd_ < 0)
        return created();
    if (fdatasync(fd_) != 0)
        return platform::IoOutcome::failedNow();
    const QByteArray to = platform::pathBytes(finalPath);
    int renamed = ::renameat2(folderFd_, name_.constData(), AT_FDCWD, to.constData(),
        taken == Taken::Refused ? RENAME_NOREPLACE : 0);
    // A file system that cannot refuse in the rename itself gets the plain
    // one: the name was free when the caller looked.
    if (renamed != 0 && taken == Taken::Refused && (errno == EINVAL || errno == ENOSYS))
        renamed = ::renameat(folderFd_, name_.constData(), AT_FDCWD, to.constData());
    if (renamed != 0)
        return platform::IoOutcome::failedNow();
    moved_ = true;
    return platform::IoOutcome::ok();
}

} // namespace staging
