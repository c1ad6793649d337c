// Copies one repaired image into the save's destination without ever
// leaving the user with neither file.

#include "engine/SaveCopy.h"

#include "engine/StagingFile.h"
#include "platform/FailureReason.h"
#include "platform/FileDescriptor.h"
#include "platform/PathBytes.h"
#include "platform/RegularFile.h"

#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace savecopy {

namespace {

Outcome failedNow()
{
    return {Status::Failed, platform::IoOutcome::failedNow()};
}

// The repaired image opened for reading, or why it is none. Only a regular
// file is one (platform::openRegularFile, which never waits on a named
// pipe): a missing one, a folder or anything else is no image to save
// (ENOENT).
platform::OpenedStream openSource(const QString& path)
{
    platform::OpenedStream opened = platform::openRegularFile(path);
    const int error = opened.io.error;
    if (error == ENOTDIR || error == platform::kNotAFile || error == platform::kNameNotInSystemEncoding)
        opened.io = platform::IoOutcome::failed(ENOENT);
    return opened;
}

// Copies every byte of in into out. Failed with the reason the failing read
// or write gave.
platform::IoOutcome copyAll(int in, FILE* out)
{
    std::array<char, 1 << 16> piece;
    for (;;) {
        const ssize_t got = platform::readUpTo(in, piece.data(), piece.size());
        if (got < 0)
            return platform::IoOutcome::failedNow();
        if (got == 0)
            break;
        if (fwrite(piece.data(), 1, size_t(got), out) != size_t(got))
            return platform::IoOutcome::failedNow();
    }
    if (fflush(out) != 0)
        return platform::IoOutcome::failedNow();
    return platform::IoOutcome::ok();
}

} // namespace

bool entryAt(const QString& path)
{
    // Looked at without following a link: anything at all, a link that
    // dangles too.
    struct stat status {};
    return ::lstat(platform::pathBytes(path).constData(), &status) == 0;
}

Outcome copyRepaired(const QString& source, const QString& target, Existing existing, platform::FinalLink folderLink)
{
    const platform::OpenedStream opened = openSource(source);
    if (opened.file == nullptr)
        return {opened.io.error == ENOENT ? Status::NoSource : Status::Failed, opened.io};
    // Read through its descriptor only, so the stream's buffer stays unused.
    const std::unique_ptr<FILE, int (*)(FILE*)> in(opened.file, &fclose);

    // Looked at without following a link: the link itself is the entry.
    struct stat present {};
    const bool exists = ::lstat(platform::pathBytes(target).constData(), &present) == 0;
    if (!exists && errno != ENOENT)
        return failedNow();
    if (exists) {
        if (existing == Existing::Keep)
            return {Status::Kept, platform::IoOutcome::ok()};
        if (existing == Existing::Refuse)
            return {Status::Failed, platform::IoOutcome::failed(EEXIST)};
        if (S_ISDIR(present.st_mode))
            return {Status::Failed, platform::IoOutcome::failed(EISDIR)};
        // A link stays as it is: the file it stands for may be elsewhere,
        // and replacing the link would not replace that.
        if (S_ISLNK(present.st_mode))
            return {Status::Failed, platform::IoOutcome::failed(ELOOP)};
    }

    // The bytes go to a staging file beside the target, which takes the
    // target's name only once it is whole and on the disk; a staging file
    // that does not is removed when it goes.
    staging::File staged(QFileInfo(target).path(), folderLink);
    const platform::OpenedStream out = staged.openStream();
    if (out.file == nullptr)
        return {Status::Failed, out.io};
    platform::IoOutcome copied = copyAll(fileno(in.get()), out.file);
    // A replaced file's permissions stay those the user gave it.
    if (copied.succeeded() && exists && fchmod(fileno(out.file), present.st_mode & 0777) != 0)
        copied = platform::IoOutcome::failedNow();
    if (fclose(out.file) != 0 && copied.succeeded())
        copied = platform::IoOutcome::failedNow();
    if (!copied.succeeded())
        return {Status::Failed, copied};
    // Only what was there when the copy began was answered for: a name
    // taken meanwhile (another program saved there) stays as it is.
    const platform::IoOutcome moved =
        staged.moveTo(target, exists ? staging::File::Taken::Replaced : staging::File::Taken::Refused);
    if (moved.error == EEXIST && existing == Existing::Keep)
        return {Status::Kept, platform::IoOutcome::ok()};
    if (!moved.succeeded())
        return {Status::Failed, moved};
    return {Status::Saved, platform::IoOutcome::ok()};
}

} // namespace savecopy
