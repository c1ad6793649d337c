#pragma once

// The mark by which repair_folder knows a work folder as its own: a hidden,
// empty file it puts into each work folder (and "Thumbnail Repaired") that it
// makes or finds empty, named for that folder's inode number and the instant
// its disk recorded the folder's making (its birth time). Only in a folder
// holding its own mark are the files under the output names taken for an
// earlier run's, to be replaced or removed. A copy or a restore of a work
// folder (cp -a, rsync, tar) is born anew, and a new folder that takes a
// freed number is born later, so the mark they carry is not their own and
// their files are the user's; a folder moved within its disk keeps both,
// and stays the tool's. The device is left out of the name: a removable
// disk gets another one at every mount. On a disk that records no birth
// time no mark can be the folder's own: there only a new or empty folder
// is taken, and none is marked.

#include "engine/StagingFile.h"
#include "platform/FolderEntry.h"
#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"
#include "platform/MakeFolder.h"
#include "platform/PathBytes.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace workfoldermark {

// Hidden, so that neither a listing of photos nor a file manager shows it.
inline constexpr char kNameStart[] = ".halvora-work-folder";

// Whether a name is one the tool has given a mark, this folder's own or
// another's: today's (number and birth time), or an earlier version's
// (number only, or none). No output, and no file of the user's.
inline bool isMarkName(const QString& name)
{
    // Anchored to the very end: "$" would let a final newline through.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.halvora-work-folder(-[0-9]+(--?[0-9]+\\.[0-9]{9})?)?")));
    return form.match(name).hasMatch();
}
inline bool isMarkName(const QByteArray& name)
{
    return isMarkName(QString::fromLatin1(name));
}

// The name of its own mark for the folder open on folderFd: empty, with
// success, where its disk records no birth time.
struct [[nodiscard]] OwnName {
    QByteArray name;
    platform::IoOutcome io;
};
inline OwnName ownNameOf(int folderFd)
{
    struct statx status {};
    if (statx(folderFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0)
        return {{}, platform::IoOutcome::failedNow()};
    if (!(status.stx_mask & STATX_BTIME))
        return {{}, platform::IoOutcome::ok()};
    return {kNameStart + QByteArray("-") + QByteArray::number(quint64(status.stx_ino)) + "-"
                + QByteArray::number(qint64(status.stx_btime.tv_sec)) + "."
                + QByteArray::number(status.stx_btime.tv_nsec).rightJustified(9, '0'),
            platform::IoOutcome::ok()};
}

// What became of a work folder the run would take.
enum class Verdict {
    Taken,           // made now, found empty, or holding its own mark
    HoldsOthers,     // holds entries but no mark: the user's
    MarkedElsewhere, // holds another folder's mark: a copy, a restore, a new folder on a freed number
    NoBirthTime,     // holds entries, on a disk that records no birth time to know its own by
    Failed,          // could not be made, looked into or marked (io says why)
};

struct [[nodiscard]] Judged {
    Verdict verdict = Verdict::Failed;
    platform::IoOutcome io;
};

// Whether the folder open on folderFd holds, under name, an empty regular
// file, as the tool makes its marks. A link, a folder or a file with
// contents under a mark's name (the user's own) is no mark.
inline bool holdsMark(int folderFd, const QByteArray& name)
{
    struct stat status {};
    return fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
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
// the instant between. Taken only when it holds its own mark, or nothing but
// marks (another folder's are removed, and its own is put there). Runs
// started at once into one folder all take it: each marks it before it
// writes there, and each looks for the mark again after a listing that
// shows files, which may be the others'.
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
    const OwnName own = ownNameOf(folderFd);
    if (!own.io.succeeded())
        return {Verdict::Failed, own.io};
    const bool markable = !own.name.isEmpty();
    // An earlier run's folder is not listed, however many files it holds.
    if (markable && holdsMark(folderFd, own.name))
        return {Verdict::Taken, platform::IoOutcome::ok()};
    const platform::FolderNames listed = platform::namesIn(folderFd);
    if (!listed.io.succeeded())
        return {Verdict::Failed, listed.io};
    std::vector<QByteArray> othersMarks;
    bool holdsMore = false;
    bool markedElsewhere = false; // a name of another folder's mark, a mark or not
    for (const QByteArray& name : listed.names) {
        const bool markNamed = isMarkName(name);
        markedElsewhere = markedElsewhere || (markNamed && name != own.name);
        if (!markNamed || !holdsMark(folderFd, name))
            holdsMore = true;
        else if (name != own.name)
            othersMarks.push_back(name);
    }
    if (holdsMore) {
        // A run started at once may have marked the folder and written
        // there since the first look.
        if (markable && holdsMark(folderFd, own.name))
            return {Verdict::Taken, platform::IoOutcome::ok()};
        if (!markable)
            return {Verdict::NoBirthTime, platform::IoOutcome::ok()};
        return {markedElsewhere ? Verdict::MarkedElsewhere : Verdict::HoldsOthers, platform::IoOutcome::ok()};
    }
    // Marks alone hold nothing of the user's: the folder is as good as
    // empty, and another folder's mark would only mislead a later run.
    for (const QByteArray& mark : othersMarks) {
        if (unlinkat(folderFd, mark.constData(), 0) != 0 && errno != ENOENT)
            return {Verdict::Failed, platform::IoOutcome::failedNow()};
    }
    if (!markable)
        return {Verdict::Taken, platform::IoOutcome::ok()};
    const platform::IoOutcome marked = markThrough(folderFd, own.name);
    return {marked.succeeded() ? Verdict::Taken : Verdict::Failed, marked};
}

} // namespace workfoldermark
