// Copies one repaired image into the save's destination without ever
// leaving the user with neither file.

#include "engine/SaveCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace savecopy {

namespace {
// A Qt file call failed: the errno it left says why.
Outcome failedNow()
{
    return {Status::Failed, platform::IoOutcome::failedNow()};
}

// Anything at all, a link that dangles too.
bool isEntry(const QFileInfo& entry)
{
    return entry.exists() || entry.isSymLink();
}
} // namespace

bool entryAt(const QString& path)
{
    return isEntry(QFileInfo(path));
}

Outcome copyRepaired(const QString& source, const QString& target, Existing existing)
{
    QFile in(source);
    errno = 0;
    if (!QFileInfo(source).isFile())
        return {Status::NoSource, platform::IoOutcome::failed(ENOENT)};
    if (!in.open(QIODevice::ReadOnly))
        return failedNow();

    const QFileInfo present(target);
    if (isEntry(present)) {
        if (existing == Existing::Keep)
            return {Status::Kept, platform::IoOutcome::ok()};
        if (existing == Existing::Refuse)
            return {Status::Failed, platform::IoOutcome::failed(EEXIST)};
        if (present.isDir())
            return {Status::Failed, platform::IoOutcome::failed(EISDIR)};
        // QSaveFile replaces the file a link points to, wherever that is,
        // and makes it when the link dangles: a link is never written through.
        if (present.isSymLink())
            return {Status::Failed, platform::IoOutcome::failed(ELOOP)};
    }

    // QSaveFile writes beside the target and renames only on commit; it never
    // falls back to writing into the target itself. Unbuffered, so a write
    // that fails is seen at once: a failure while a buffered rest is flushed
    // at commit would go unnoticed and a cut copy would replace the target.
    QSaveFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failedNow();
    constexpr qint64 pieceSize = 1 << 16;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 got = in.read(piece.data(), pieceSize);
        if (got == 0)
            break;
        // An uncommitted QSaveFile removes its temporary file when it goes.
        if (got < 0 || out.write(piece.constData(), got) != got)
            return failedNow();
    }
    errno = 0;
    if (!out.commit())
        return failedNow();
    return {Status::Saved, platform::IoOutcome::ok()};
}

} // namespace savecopy
