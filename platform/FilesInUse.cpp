// Whether a running process still uses one of the files of a folder tree.
#include "platform/FilesInUse.h"

#include "platform/FolderWalk.h"

#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// stat, not lstat: the entries of /proc/<pid>/fd and /proc/<pid>/exe stand
// for the files the process has open, also when those have no name left.
bool namesOneOf(const QByteArray& procEntry, const std::set<FileId>& files)
{
    struct stat st {};
    return stat(procEntry.constData(), &st) == 0 && files.count({st.st_dev, st.st_ino}) != 0;
}

bool processUses(const QByteArray& process, const std::set<FileId>& files)
{
    if (namesOneOf(process + "/exe", files))
        return true;
    const QByteArray fdFolder = process + "/fd";
    DIR* fds = opendir(fdFolder.constData());
    if (!fds)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(fds)) {
        if (entry->d_name[0] != '.' && namesOneOf(fdFolder + '/' + entry->d_name, files)) {
            found = true;
            break;
        }
    }
    closedir(fds);
    return found;
}

} // namespace

bool folderInUse(const QByteArray& folder)
{
    std::set<FileId> files;
    walkTree(folder, [&files](const QByteArray&, const struct stat& status) {
        if (S_ISREG(status.st_mode))
            files.insert({status.st_dev, status.st_ino});
    });
    if (files.empty())
        return false;
    DIR* processes = opendir("/proc");
    if (!processes)
        return false;
    // This process holds the folder's lock file open while it looks.
    const QByteArray self = QByteArray::number(getpid());
    bool found = false;
    while (const dirent* entry = readdir(processes)) {
        const char first = entry->d_name[0];
        if (first < '1' || first > '9' || self == entry->d_name)
            continue;
        if (processUses(QByteArray("/proc/") + entry->d_name, files)) {
            found = true;
            break;
        }
    }
    closedir(processes);
    return found;
}

} // namespace platform
