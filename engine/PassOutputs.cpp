// The names the outputs of one repair pass take, each once.

#include "engine/PassOutputs.h"

#include "engine/ConflictNames.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QSet>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace passoutputs {

namespace {

// Both belong to the thread that runs the pass, as the rest of its record.
QSet<QString>& claimedPaths()
{
    static QSet<QString> paths;
    return paths;
}

QSet<QString>& writtenPaths()
{
    static QSet<QString> paths;
    return paths;
}

} // namespace

void forgetAll()
{
    claimedPaths().clear();
    writtenPaths().clear();
}

Claimed claim(const QString& path, const QString& displayName)
{
    QSet<QString>& claimed = claimedPaths();
    // The folder is kept as the caller wrote it, doubled separators and all.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = path.left(cut);
    const QString name = path.mid(cut);
    Claimed output{path, displayName};
    for (int n = 1; claimed.contains(QDir::cleanPath(output.path)); ++n) {
        const QString copy = conflictnames::copyName(n, name);
        output = {folder + copy, QLatin1Char('/') + copy};
    }
    claimed.insert(QDir::cleanPath(output.path));
    return output;
}

bool written(const QString& path)
{
    return writtenPaths().contains(QDir::cleanPath(path));
}

void noteWritten(const QString& path)
{
    writtenPaths().insert(QDir::cleanPath(path));
}

platform::IoOutcome removeEarlier(const QString& path)
{
    if (path.isEmpty() || written(path))
        return platform::IoOutcome::ok();
    // unlink takes a link itself away, never its target; a folder stays.
    const QByteArray entry = platform::pathBytes(QDir::cleanPath(path));
    if (unlink(entry.constData()) == 0 || errno == ENOENT || errno == EISDIR)
        return platform::IoOutcome::ok();
    return platform::IoOutcome::failedNow();
}

} // namespace passoutputs
