// A path made absolute against the working folder, by the folder's bytes,
// spelled so that it reaches what the system reaches from it.

#include "platform/AbsolutePath.h"

#include "platform/PathBytes.h"

#include <QByteArrayList>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace platform {

namespace {

using FreedByMalloc = std::unique_ptr<char, decltype(&free)>;

QByteArray joined(const QByteArrayList& parts)
{
    return '/' + parts.join('/');
}

} // namespace

QString absolutePath(const QString& path)
{
    QByteArray bytes = pathBytes(path);
    // To the system an empty path reaches nothing, not the working folder.
    if (bytes.isEmpty())
        return path;
    if (!bytes.startsWith('/')) {
        const FreedByMalloc workingFolder(getcwd(nullptr, 0), &free);
        if (!workingFolder)
            return path;
        bytes = QByteArray(workingFolder.get()) + '/' + bytes;
    }
    QByteArrayList parts = bytes.split('/');
    parts.removeAll(QByteArray());
    qsizetype lastDots = -1;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts.at(i) == "." || parts.at(i) == "..")
            lastDots = i;
    }
    if (lastDots < 0)
        return pathText(joined(parts));
    const FreedByMalloc reached(realpath(joined(parts.first(lastDots + 1)).constData(), nullptr), &free);
    if (!reached)
        return pathText(bytes);
    QByteArray resolved(reached.get());
    for (const QByteArray& part : parts.sliced(lastDots + 1))
        resolved += (resolved.endsWith('/') ? "" : "/") + part;
    return pathText(resolved);
}

QString tidyPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    const QString tidied = parts.join(QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return QLatin1Char('/') + tidied;
    return tidied.isEmpty() ? QStringLiteral(".") : tidied;
}

} // namespace platform
