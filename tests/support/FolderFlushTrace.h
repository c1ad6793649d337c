#pragma once

// Reads what a run traced by strace did to its folders: which received
// renamed files or new folders, and the flushes (fsync) of each, so that a
// test sees each new name put on the disk.

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <QDir>
#include <QFileInfo>

namespace testsupport {

// The strace options whose trace folderFlushes() reads: every process and
// thread, descriptors named by their paths.
inline QStringList folderFlushTraceOptions(const QString& traceFile)
{
    return {"strace", "-f", "-qq", "-y", "-e", "trace=rename,renameat,renameat2,mkdir,mkdirat,fsync", "-o", traceFile};
}

// What one folder received and how often it was flushed, in all and after
// the last rename into it or the last folder made in it.
struct FolderFlushes {
    int renames = 0;
    int foldersMade = 0;
    int flushes = 0;
    int flushesAfterLastRename = 0;
    int flushesAfterLastFolderMade = 0;
};

// Each folder a successful rename went into, a folder was made in or a flush
// was made of, by its cleaned path.
inline QMap<QString, FolderFlushes> folderFlushes(const QString& trace)
{
    QMap<QString, FolderFlushes> folders;
    // "<pid> <call>(<arguments>) = 0"; a rename's target is its last quoted
    // argument, a new folder the only one of a mkdir, a flush's folder the
    // path of its descriptor.
    static const QRegularExpression done(
        QStringLiteral("^\\d+\\s+(rename|renameat|renameat2|mkdir|mkdirat|fsync)\\((.*)\\)\\s+= 0$"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression descriptor(QStringLiteral("^\\d+<(.*)>$"));
    static const QRegularExpression relative(QStringLiteral("\\d+<([^>]*)>,\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    for (const QString& line : trace.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch call = done.match(line);
        if (!call.hasMatch())
            continue;
        if (call.captured(1) == QLatin1String("fsync")) {
            const QRegularExpressionMatch folder = descriptor.match(call.captured(2));
            if (!folder.hasMatch())
                continue;
            FolderFlushes& flushed = folders[QDir::cleanPath(folder.captured(1))];
            ++flushed.flushes;
            ++flushed.flushesAfterLastRename;
            ++flushed.flushesAfterLastFolderMade;
            continue;
        }
        QString target;
        for (auto it = quoted.globalMatch(call.captured(2)); it.hasNext();)
            target = it.next().captured(1);
        // A name relative to a folder's descriptor ("5</folder>, \"name\"")
        // lies in that folder.
        QString base;
        for (auto it = relative.globalMatch(call.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch named = it.next();
            if (named.captured(2) == target)
                base = named.captured(1);
        }
        if (!target.startsWith(QLatin1Char('/')) && !base.isEmpty())
            target = base + QLatin1Char('/') + target;
        FolderFlushes& parent = folders[QFileInfo(QDir::cleanPath(target)).path()];
        if (call.captured(1).startsWith(QLatin1String("mkdir"))) {
            ++parent.foldersMade;
            parent.flushesAfterLastFolderMade = 0;
        } else {
            ++parent.renames;
            parent.flushesAfterLastRename = 0;
        }
    }
    return folders;
}

} // namespace testsupport
