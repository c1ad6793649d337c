#pragma once

// The mark by which repair_folder knows a work folder as its own: a hidden,
// empty file it puts into each work folder (and "Thumbnail Repaired") that it
// makes or finds empty. Only in a marked folder are the files under its
// output names taken for an earlier run's, to be replaced or removed; a
// folder holding anything without the mark is the user's, and no run writes
// into it.

#include "platform/FolderEntry.h"
#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"
#include "platform/PathBytes.h"

#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workfoldermark {

// Hidden, so that neither a listing of photos nor a file manager shows it.
inline constexpr char kName[] = ".halvora-work-folder";

// What stands at a work folder's path.
enum class Standing {
    Missing,     // nothing: the run makes the folder
    Empty,       // a folder holding nothing: the run takes it
    Marked,      // a folder an earlier run took
    HoldsOthers, // a folder holding entries but no mark: the user's
};

struct [[nodiscard]] Found {
    Standing standing = Standing::Missing;
    // Failed when the folder cannot be listed (anything but a folder under
    // its name, a link where folderLink refuses one), with the reason.
    platform::IoOutcome io;
};

// Whether what stands under the mark's name, as lstat sees it, is the mark:
// an empty regular file, as the tool makes it. A link, a folder or a file
// with contents (the user's own, whatever its name) is not.
inline bool isMark(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_size == 0;
}

// What stands at folder (ending in "/"), opened as folderLink says. A
// marked folder is not listed, however many files it holds.
inline Found look(const QString& folder, platform::FinalLink folderLink)
{
    // An empty path names no folder, never the working one.
    if (folder.isEmpty())
        return {Standing::Missing, platform::IoOutcome::ok()};
    const platform::FolderEntry mark(platform::pathBytes(folder) + kName, folderLink);
    if (!mark.opened.succeeded())
        return {Standing::Missing, mark.opened.error == ENOENT ? platform::IoOutcome::ok() : mark.opened};
    struct stat status {};
    if (fstatat(mark.folder.get(), kName, &status, AT_SYMLINK_NOFOLLOW) == 0 && isMark(status))
        return {Standing::Marked, platform::IoOutcome::ok()};
    const platform::FolderNames listed = platform::namesIn(mark.folderPath, folderLink);
    if (!listed.io.succeeded())
        return {Standing::Missing, listed.io};
    return {listed.names.empty() ? Standing::Empty : Standing::HoldsOthers, platform::IoOutcome::ok()};
}

// Puts the mark into folder (ending in "/"), opened as folderLink says. A
// mark already there (another run's, started at the same time) is fine;
// anything else under its name fails with "file exists".
[[nodiscard]] inline platform::IoOutcome mark(const QString& folder, platform::FinalLink folderLink)
{
    if (folder.isEmpty())
        return platform::IoOutcome::failed(ENOENT);
    const platform::FolderEntry entry(platform::pathBytes(folder) + kName, folderLink);
    if (!entry.opened.succeeded())
        return entry.opened;
    const int made = openat(entry.folder.get(), kName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (made >= 0)
        return close(made) == 0 ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    if (errno != EEXIST)
        return platform::IoOutcome::failedNow();
    struct stat status {};
    if (fstatat(entry.folder.get(), kName, &status, AT_SYMLINK_NOFOLLOW) == 0 && isMark(status))
        return platform::IoOutcome::ok();
    return platform::IoOutcome::failed(EEXIST);
}

} // namespace workfoldermark
