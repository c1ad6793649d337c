// Copies one repaired image into the save's destination without ever
// leaving the user with neither file.

#include "engine/SaveCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace savecopy {

Outcome copyRepaired(const QString& source, const QString& target, bool replaceExisting)
{
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return Outcome::NoSource;

    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        if (!replaceExisting)
            return Outcome::Kept;
        if (existing.isDir())
            return Outcome::Failed;
    }

    // QSaveFile writes beside the target and renames only on commit; it never
    // falls back to writing into the target itself. Unbuffered, so a write
    // that fails is seen at once: a failure while a buffered rest is flushed
    // at commit would go unnoticed and a cut copy would replace the target.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Outcome::Failed;
    constexpr qint64 pieceSize = 1 << 16;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(piece.data(), pieceSize);
        if (got < 0) {
            out.cancelWriting();
            break;
        }
        if (got == 0)
            break;
        if (out.write(piece.constData(), got) != got) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit() ? Outcome::Saved : Outcome::Failed;
}

} // namespace savecopy
