// Lists a folder, and visits every entry of a folder tree without ever
// following a link.
#include "platform/FolderWalk.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

FolderNames namesIn(const QByteArray& folder, FinalLink finalLink)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (finalLink == FinalLink::NotFollowed ? O_NOFOLLOW : 0);
    const int fd = open(folder.constData(), flags);
    if (fd < 0)
        return {{}, IoOutcome::failedNow()};
    FolderNames listed = namesIn(fd);
    close(fd);
    return listed;
}

FolderNames namesIn(int folderFd)
{
    FolderNames listed;
    // Opened anew, the folder is read from its start at a position of its
    // own: the caller's descriptor is neither moved nor read.
    const int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listed.io = IoOutcome::failedNow();
        return listed;
    }
    DIR* entries = fdopendir(fd);
    if (!entries) {
        listed.io = IoOutcome::failedNow();
        close(fd);
        return listed;
    }
    // readdir ends the listing the same way on an error and at the end:
    // only errno tells them apart.
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(entries);
        if (entry == nullptr) {
            if (errno != 0)
                listed.io = IoOutcome::failedNow();
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            listed.names.push_back(name);
    }
    closedir(entries);
    return listed;
}

namespace {

struct Pending {
    QByteArray path;
    struct stat status {};
    bool entered = false;
};

} // namespace

IoOutcome walkTree(const QByteArray& path, const TreeEntryVisit& visit)
{
    IoOutcome walked;
    // What vanished meanwhile was never in doubt; anything else keeps the
    // first reason.
    const auto note = [&walked](const IoOutcome& step) {
        if (walked.succeeded() && !step.succeeded() && step.error != ENOENT)
            walked = step;
    };
    // A trailing separator would make lstat look through a link.
    QByteArray root = path;
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    std::vector<Pending> pending;
    pending.push_back({root});
    while (!pending.empty()) {
        Pending& next = pending.back();
        if (!next.entered) {
            // Looked at only now, right before it is acted on.
            if (lstat(next.path.constData(), &next.status) != 0) {
                note(IoOutcome::failedNow());
                pending.pop_back();
                continue;
            }
            if (S_ISDIR(next.status.st_mode)) {
                next.entered = true;
                const QByteArray folder = next.path;
                // Opened without following a link: should the folder have
                // been swapped for one since it was looked at, it is not read.
                const FolderNames listed = namesIn(folder, FinalLink::NotFollowed);
                note(listed.io);
                // Pushed last first, so they are visited in the listing's order.
                for (auto name = listed.names.rbegin(); name != listed.names.rend(); ++name)
                    pending.push_back({folder + '/' + *name});
                continue;
            }
        }
        const Pending done = std::move(pending.back());
        pending.pop_back();
        visit(done.path, done.status);
    }
    return walked;
}

} // namespace platform
