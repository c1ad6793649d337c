#pragma once

// The mark by which repair_folder knows a work folder as its own: a hidden,
// empty file it puts into each work folder (and "Thumbnail Repaired") that it
// makes or finds empty, named for that folder's inode number. Only in a folder
// holding its own mark are the files under the output names taken for an
// earlier run's, to be replaced or removed. A copy of a work folder (cp -a,
// rsync, a backup restored) is another folder with another number, so the
// mark it carries is not its own and its files are the user's; a folder moved
// within its disk keeps its number, and stays the tool's. The device is left
// out of the name: a removable disk gets another one at every mount.

#include "engine/StagingFile.h"
#include "platform/FolderEntry.h"
#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"
#include "platform/MakeFolder.h"
#include "platform/PathBytes.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workfoldermark {

// Hidden, so that neither a listing of photos nor a file manager shows it.
inline constexpr char kNameStart[] = ".halvora-work-folder";

// Whether a name is a mark's, this folder's own or another's: no output.
inline bool isMarkName(const QByteArray& name)
{
    return name.startsWith(kNameStart);
}
inline bool isMarkName(const QString& name)
{
    return name.startsWith(QLatin1String(kNameStart));
}

// The name of the mark of the folder whose inode number is folderNumber.
inline QByteArray nameFor(ino_t folderNumber)
{
    return kNameStart + QByteArray("-") + QByteArray::number(quint64(folderNumber));
}

// The name of folder's own mark, as the system reaches the folder now; empty
// when it cannot be looked at.
inline QByteArray nameIn(const QString& folder)
{
    struct stat status {};
    return stat(platform::pathBytes(folder).constData(), &status) == 0 ? nameFor(status.st_ino) : QByteArray();
}

// What became of a work folder the run would take.
enum class Verdict {
    Taken,           // made now, found empty, or holding its own mark
    HoldsOthers,     // holds entries but no mark: the user's
    MarkedElsewhere, // holds another folder's mark: a copy, a restore, a renumbered disk
    Failed,          // could not be made, looked into or marked (io says why)
};

struct [[nodiscard]] Judged {
    Verdict verdict = Verdict::Failed;
    platform::IoOutcome io;
};

// Whether the folder open on folderFd holds the mark named own: an empty
// regular file, as the tool makes it. A link, a folder or a file with
// contents under that name (the user's own) is not.
inline bool holdsMark(int folderFd, const QByteArray& own)
{
    struct stat status {};
    return fstatat(folderFd, own.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
           && status.st_size == 0;
}

// Puts the mark named own into the folder open on folderFd. One already
// there (another run's, started at the same time) is fine; anything else
// under its name fails with "file exists".
[[nodiscard]] inline platform::IoOutcome markThrough(int folderFd, const QByteArray& own)
{
    const int made = openat(folderFd, own.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (made >= 0)
        return close(made) == 0 ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow();
    if (errno != EEXIST)
        return platform::IoOutcome::failedNow();
    return holdsMark(folderFd, own) ? platform::IoOutcome::ok() : platform::IoOutcome::failed(EEXIST);
}

// Makes folder (ending in "/", opened as folderLink says) where none stands,
// and judges it through the descriptor it is then marked through, whether
// this run made it or found it: someone may have made it, and filled it, in
// the instant between. Taken only when it holds its own mark, or nothing (it
// is then marked). Runs started at once into one folder all take it: each
// marks it before it writes there, and each looks for the mark again after
// a listing that shows files, which may be the others'.
inline Judged take(const QString& folder, platform::FinalLink folderLink)
{
    // An empty path names no folder, never the working one.
    if (folder.isEmpty())
        return {Verdict::Failed, platform::IoOutcome::failed(ENOENT)};
    if (const platform::MadeFolder made = staging::makeFolder(folder, folderLink); !made.succeeded())
        return {Verdict::Failed, made};
    // The folder is opened as the one holding the mark's name.
    const platform::FolderEntry opened(platform::pathBytes(folder) + kNameStart, folderLink);
    if (!opened.opened.succeeded())
        return {Verdict::Failed, opened.opened};
    const int folderFd = opened.folder.get();
    struct stat self {};
    if (fstat(folderFd, &self) != 0)
        return {Verdict::Failed, platform::IoOutcome::failedNow()};
    const QByteArray own = nameFor(self.st_ino);
    // An earlier run's folder is not listed, however many files it holds.
    if (holdsMark(folderFd, own))
        return {Verdict::Taken, platform::IoOutcome::ok()};
    const platform::FolderNames listed = platform::namesIn(folderFd);
    if (!listed.io.succeeded())
        return {Verdict::Failed, listed.io};
    if (!listed.names.empty()) {
        // A run started at once may have marked the folder and written
        // there since the first look.
        if (holdsMark(folderFd, own))
            return {Verdict::Taken, platform::IoOutcome::ok()};
        const bool markedElsewhere = std::any_of(listed.names.begin(), listed.names.end(), [&](const QByteArray& name) {
            return isMarkName(name) && name != own;
        });
        return {markedElsewhere ? Verdict::MarkedElsewhere : Verdict::HoldsOthers, platform::IoOutcome::ok()};
    }
    const platform::IoOutcome marked = markThrough(folderFd, own);
    return {marked.succeeded() ? Verdict::Taken : Verdict::Failed, marked};
}

} // namespace workfoldermark
