// The naming rules of the save steps and the conflict dialogs: thumbnail
// names, their folder, "Copy(n)_" names and the first free one.

#include "engine/ConflictNames.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <sys/stat.h>

namespace conflictnames {

bool isThumbnailName(const QString& name)
{
    static const QRegularExpression marker(QStringLiteral("_\\[T[0-9]+\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    return name.contains(marker);
}

QString thumbnailFolder(const QString& folder)
{
    return folder + QStringLiteral("Thumbnail Repaired/");
}

QString folderFor(const QString& destFolder, const QString& name)
{
    return isThumbnailName(name) ? thumbnailFolder(destFolder) : destFolder;
}

QString pathFor(const QString& destFolder, const QString& name)
{
    return folderFor(destFolder, name) + name;
}

QString copyName(int n, const QString& name)
{
    return QStringLiteral("Copy(%1)_").arg(n) + name;
}

bool canOpenForReading(const QString& path)
{
    FILE* file = std::fopen(path.toUtf8().constData(), "rb");
    if (file == nullptr)
        return false;
    struct stat st {};
    const bool isFolder = fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode);
    std::fclose(file);
    return !isFolder;
}

QString firstFreeFileName(const QString& folder, const QString& name, const QString& firstPath)
{
    QString candidate = name;
    QString path = firstPath;
    for (int n = 1; canOpenForReading(path); ++n) {
        candidate = copyName(n, name);
        path = folder + candidate;
    }
    return candidate;
}

} // namespace conflictnames
