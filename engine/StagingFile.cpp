// The staging file of one output write: made under a name of its own, locked
// while in use, put on the disk and renamed once whole; the record of the
// folders renamed into, flushed once each; and the clearing of the staging
// files killed runs left.

#include "engine/StagingFile.h"

#include "engine/PassOutputs.h"
#include "platform/AbsolutePath.h"
#include "platform/FolderWalk.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio> // renameat2
#include <utility>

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

int openFolder(const QString& folder, platform::FinalLink finalLink = platform::FinalLink::Followed)
{
    const int noFollow = finalLink == platform::FinalLink::NotFollowed ? O_NOFOLLOW : 0;
    return ::open(platform::pathBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
}

// Removes the entry name in the folder when it is still the file behind fd.
// A link under the name is never the file: it stays, and so does its target.
// Failed only when the removal itself fails; an entry gone or replaced
// meanwhile is no longer this file.
platform::IoOutcome removeIfStill(int folderFd, const QByteArray& name, int fd)
{
    struct stat held {}, named {};
    if (fstat(fd, &held) != 0)
        return platform::IoOutcome::failedNow();
    if (fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return platform::IoOutcome::ok();
    if (::unlinkat(folderFd, name.constData(), 0) != 0 && errno != ENOENT)
        return platform::IoOutcome::failedNow();
    return platform::IoOutcome::ok();
}

// Removes a stale entry that is no writer's file: a link (only the link: its
// target stays as it was), an empty folder or a device node.
platform::IoOutcome removeNonFile(int folderFd, const QByteArray& name)
{
    struct stat st {};
    if (fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    if (S_ISREG(st.st_mode))
        return platform::IoOutcome::ok();
    if (::unlinkat(folderFd, name.constData(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
        return platform::IoOutcome::failedNow();
    return platform::IoOutcome::ok();
}

// What clearing one staging entry came to: removed, or left to the live
// writer that holds it (both ok), or why it stays.
platform::IoOutcome clearStale(int folderFd, const QByteArray& name)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return removeNonFile(folderFd, name);
        return errno == ENOENT ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    }
    platform::IoOutcome cleared = platform::IoOutcome::ok();
    struct stat st {};
    if (fstat(fd, &st) != 0)
        cleared = platform::IoOutcome::failedNow();
    else if (!S_ISREG(st.st_mode))
        cleared = removeNonFile(folderFd, name);
    else if (st.st_nlink > 1)
        ; // a staging file only ever has its one name: another name holds this file, which is no writer's, and stays
    else if (passoutputs::isSource({st.st_dev, st.st_ino}))
        ; // a photo of the run, reached through a link under another name: never a leftover
    else if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        cleared = removeIfStill(folderFd, name, fd); // nobody holds it: its writer is gone
    else if (errno != EWOULDBLOCK)
        cleared = platform::IoOutcome::failedNow(); // whether a writer holds it cannot be told
    ::close(fd);
    return cleared;
}

} // namespace

platform::Seam<QByteArray()> freshName(&randomName);

bool isStagingName(const QString& fileName)
{
    return fileName.startsWith(kNameStart) && fileName.endsWith(kNameEnd);
}

QList<Uncleared> removeStale(const QString& folder)
{
    QList<Uncleared> uncleared;
    const int folderFd = openFolder(folder);
    if (folderFd < 0) {
        if (errno != ENOENT)
            uncleared.append({Uncleared::Of::Folder, folder, platform::IoOutcome::failedNow()});
        return uncleared;
    }
    // The names read before a listing failed are still cleared; the folder
    // is told, as what it holds beyond them is not known.
    const platform::FolderNames listed = platform::namesIn(platform::pathBytes(folder), platform::FinalLink::Followed);
    if (!listed.io.succeeded())
        uncleared.append({Uncleared::Of::Folder, folder, listed.io});
    for (const QByteArray& name : listed.names) {
        if (!isStagingName(platform::pathText(name)))
            continue;
        if (const platform::IoOutcome cleared = clearStale(folderFd, name); !cleared.succeeded())
            uncleared.append({Uncleared::Of::File, QDir(folder).filePath(platform::pathText(name)), cleared});
    }
    ::close(folderFd);
    return uncleared;
}

namespace {

thread_local RenamedFolders* innermostRecord = nullptr;

} // namespace

RenamedFolders::RenamedFolders() : outer_(innermostRecord)
{
    innermostRecord = this;
}

RenamedFolders::~RenamedFolders()
{
    for (const Folder& folder : std::as_const(folders_)) {
        if (folder.fd >= 0)
            ::close(folder.fd);
    }
    innermostRecord = outer_;
}

RenamedFolders::Folder& RenamedFolders::entryFor(int folderFd, const QString& folder)
{
    // A folder that cannot be opened or looked at counts as one of its own
    // (inode 0), told as unflushed.
    struct stat st {};
    const platform::IoOutcome looked =
        folderFd >= 0 && fstat(folderFd, &st) == 0 ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    const QString path = platform::tidyPath(folder);
    for (Folder& noted : folders_) {
        if (noted.device == st.st_dev && noted.inode == st.st_ino && (looked.succeeded() || noted.path == path))
            return noted;
    }
    Folder& added = folders_.emplace_back();
    added.path = path;
    added.io = looked;
    if (!looked.succeeded())
        return added;
    added.device = st.st_dev;
    added.inode = st.st_ino;
    // A descriptor of the record's own: the caller closes its one.
    added.fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (added.fd < 0)
        added.io = platform::IoOutcome::failedNow();
    return added;
}

void RenamedFolders::note(int folderFd, const QString& folder)
{
    entryFor(folderFd, folder).namesRenamedIn = true;
}

void RenamedFolders::noteMade(const QString& folder)
{
    const QString made = platform::tidyPath(folder);
    const qsizetype cut = made.lastIndexOf(QLatin1Char('/'));
    const QString parent = cut < 0 ? QStringLiteral(".") : cut == 0 ? QStringLiteral("/") : made.left(cut);
    const int parentFd = openFolder(parent);
    entryFor(parentFd, parent).madeInIt.append(made);
    if (parentFd >= 0)
        ::close(parentFd);
}

bool RenamedFolders::Unflushed::mayLose(const QString& path) const
{
    if (of == Of::NamesIn)
        return path == folder;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QList<RenamedFolders::Unflushed> RenamedFolders::flush()
{
    QList<Unflushed> unflushed;
    for (const Folder& folder : std::exchange(folders_, {})) {
        platform::IoOutcome flushed = folder.io;
        if (folder.fd >= 0) {
            if (fsync(folder.fd) != 0)
                flushed = platform::IoOutcome::failedNow();
            ::close(folder.fd);
        }
        if (flushed.succeeded())
            continue;
        if (folder.namesRenamedIn)
            unflushed.append({folder.path, flushed, Unflushed::Of::NamesIn});
        for (const QString& made : folder.madeInIt)
            unflushed.append({made, flushed, Unflushed::Of::MadeFolder});
    }
    // A folder that may be lost whole is not told again for its names.
    QSet<QString> lostWhole;
    for (const Unflushed& made : std::as_const(unflushed)) {
        if (made.of == Unflushed::Of::MadeFolder)
            lostWhole.insert(made.folder);
    }
    unflushed.removeIf([&lostWhole](const Unflushed& names) {
        return names.of == Unflushed::Of::NamesIn && lostWhole.contains(names.folder);
    });
    return unflushed;
}

platform::MadeFolder makeFolder(const QString& path, platform::FinalLink finalLink)
{
    const platform::MadeFolder made = platform::makeFolder(path, finalLink);
    if (made.origin == platform::FolderOrigin::MadeNow && innermostRecord != nullptr)
        innermostRecord->noteMade(path);
    return made;
}

File::File(const QString& folder, platform::FinalLink finalLink)
{
    folderFd_ = openFolder(folder, finalLink);
    folder_ = folder;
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
        int locked = flock(fd_, LOCK_EX);
        while (locked != 0 && errno == EINTR)
            locked = flock(fd_, LOCK_EX);
        // Where the file system has no locks the write goes on unlocked: a
        // clearing run removes only files it could lock itself. Any other
        // failure of the lock is this write's.
        if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
            error = errno;
            discardOwn();
            break;
        }
        if (locked != 0)
            return;
        // A clearing run may have removed the file between its creation
        // and the lock: then it is no longer ours to write, and another name
        // is tried. When that cannot be told, the write fails.
        struct stat st {};
        const bool looked = fstat(fd_, &st) == 0;
        if (looked && st.st_nlink > 0)
            return;
        error = looked ? EEXIST : errno;
        discardOwn();
    }
    created_ = platform::IoOutcome::failed(error);
}

File::~File()
{
    if (fd_ >= 0) {
        if (!moved_)
            discardOwn();
        else
            ::close(fd_);
    }
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

void File::discardOwn()
{
    // One that cannot be removed stays for the next clearing, which tells it.
    static_cast<void>(removeIfStill(folderFd_, name_, fd_));
    ::close(fd_);
    fd_ = -1;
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
    // The final name lies in the staging file's own folder, as it was opened:
    // a link put in that folder's place since never leads the file elsewhere.
    const QByteArray path = platform::pathBytes(finalPath);
    const QByteArray to = path.mid(path.lastIndexOf('/') + 1);
    int renamed = ::renameat2(folderFd_, name_.constData(), folderFd_, to.constData(),
        taken == Taken::Refused ? RENAME_NOREPLACE : 0);
    // A file system that cannot refuse in the rename itself gets the plain
    // one: the name was free when the caller looked.
    if (renamed != 0 && taken == Taken::Refused && (errno == EINVAL || errno == ENOSYS))
        renamed = ::renameat(folderFd_, name_.constData(), folderFd_, to.constData());
    if (renamed != 0)
        return platform::IoOutcome::failedNow();
    moved_ = true;
    if (innermostRecord != nullptr)
        innermostRecord->note(folderFd_, folder_);
    return platform::IoOutcome::ok();
}

} // namespace staging
