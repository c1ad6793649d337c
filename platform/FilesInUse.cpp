// Whether a running process still uses one of the files of a folder tree.
#include "platform/FilesInUse.h"

#include "platform/FolderWalk.h"

#include <cerrno>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// What a look into /proc may answer.
enum class Use { No, Yes, Unknown };

// A process that ended meanwhile, or one whose details this user may not
// read, holds nothing of ours that could be told; any other failure leaves
// the question open.
Use unlessInDoubt(int error)
{
    return error == ENOENT || error == ESRCH || error == EACCES || error == EPERM ? Use::No : Use::Unknown;
}

// stat, not lstat: the entries of /proc/<pid>/fd and /proc/<pid>/exe stand
// for the files the process has open, also when those have no name left.
Use namesOneOf(const QByteArray& procEntry, const std::set<FileId>& files)
{
    struct stat st {};
    if (stat(procEntry.constData(), &st) != 0)
        return unlessInDoubt(errno);
    return files.count({st.st_dev, st.st_ino}) != 0 ? Use::Yes : Use::No;
}

Use processUses(const QByteArray& process, const std::set<FileId>& files)
{
    Use use = namesOneOf(process + "/exe", files);
    if (use == Use::Yes)
        return use;
    const QByteArray fdFolder = process + "/fd";
    const FolderNames fds = namesIn(fdFolder, FinalLink::Followed);
    if (!fds.io.succeeded() && unlessInDoubt(fds.io.error) == Use::Unknown)
        use = Use::Unknown;
    for (const QByteArray& fd : fds.names) {
        const Use held = namesOneOf(fdFolder + '/' + fd, files);
        if (held == Use::Yes)
            return held;
        if (held == Use::Unknown)
            use = held;
    }
    return use;
}

} // namespace

bool folderInUse(const QByteArray& folder)
{
    std::set<FileId> files;
    const IoOutcome walked = walkTree(folder, [&files](const QByteArray&, const struct stat& status) {
        if (S_ISREG(status.st_mode))
            files.insert({status.st_dev, status.st_ino});
    });
    // A file the walk could not reach may be the one in use.
    if (!walked.succeeded())
        return true;
    if (files.empty())
        return false;
    const FolderNames processes = namesIn("/proc", FinalLink::Followed);
    if (!processes.io.succeeded())
        return true;
    // This process holds the folder's lock file open while it looks.
    const QByteArray self = QByteArray::number(getpid());
    bool inDoubt = false;
    for (const QByteArray& name : processes.names) {
        const char first = name[0];
        if (first < '1' || first > '9' || name == self)
            continue;
        const Use use = processUses("/proc/" + name, files);
        if (use == Use::Yes)
            return true;
        inDoubt = inDoubt || use == Use::Unknown;
    }
    // When a process could not be looked at, the folder may still be in use.
    return inDoubt;
}

} // namespace platform
