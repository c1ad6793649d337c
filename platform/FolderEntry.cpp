// A name in its folder, the folder opened once.

#include "platform/FolderEntry.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray folderPartOf(const QByteArray& path)
{
    // Every separator before the name goes: a folder path ending in "/"
    // would have the system follow a link there whatever O_NOFOLLOW says.
    qsizetype end = path.lastIndexOf('/');
    while (end > 0 && path.at(end - 1) == '/')
        --end;
    return end < 0 ? QByteArray(".") : end == 0 ? QByteArray("/") : path.left(end);
}

int openFolder(const QByteArray& folder, FinalLink folderLink)
{
    const int noFollow = folderLink == FinalLink::NotFollowed ? O_NOFOLLOW : 0;
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
}

} // namespace

FolderEntry::FolderEntry(const QByteArray& path, FinalLink folderLink)
    : folderPath(folderPartOf(path))
    , folder(openFolder(folderPath, folderLink))
    , opened(folder.isOpen() ? IoOutcome::ok() : IoOutcome::failedNow())
    , name(path.mid(path.lastIndexOf('/') + 1))
{
}

IoOutcome FolderEntry::remove() const
{
    if (!opened.succeeded())
        return opened;
    if (::unlinkat(folder.get(), name.constData(), 0) == 0 || errno == ENOENT)
        return IoOutcome::ok();
    const IoOutcome failed = IoOutcome::failedNow();
    // Only an entry that stands can fail to go, and some file systems (a
    // read-only one) refuse the removal before they look the name up: where
    // no entry stands (none, or a name longer than the disk can hold),
    // nothing failed, and a folder stays as it does on a writable disk.
    struct stat status {};
    if (fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENAMETOOLONG ? IoOutcome::ok() : failed;
    return S_ISDIR(status.st_mode) ? IoOutcome::failed(EISDIR) : failed;
}

} // namespace platform
