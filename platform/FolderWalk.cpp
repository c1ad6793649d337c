// Visits every entry of a folder tree without ever following a link.
#include "platform/FolderWalk.h"

#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The names in a folder, in the order the file system gives them. Opened with
// O_NOFOLLOW: should the folder have been swapped for a link since it was
// looked at, it is not read.
std::vector<QByteArray> namesIn(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* entries = fdopendir(fd);
    if (!entries) {
        close(fd);
        return names;
    }
    while (const dirent* entry = readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(entries);
    return names;
}

struct Pending {
    QByteArray path;
    struct stat status {};
    bool entered = false;
};

} // namespace

void walkTree(const QByteArray& path, const TreeEntryVisit& visit)
{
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
                pending.pop_back();
                continue;
            }
            if (S_ISDIR(next.status.st_mode)) {
                next.entered = true;
                const QByteArray folder = next.path;
                const std::vector<QByteArray> names = namesIn(folder);
                // Pushed last first, so they are visited in the listing's order.
                for (auto name = names.rbegin(); name != names.rend(); ++name)
                    pending.push_back({folder + '/' + *name});
                continue;
            }
        }
        const Pending done = std::move(pending.back());
        pending.pop_back();
        visit(done.path, done.status);
    }
}

} // namespace platform
