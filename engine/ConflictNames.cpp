// The "Copy(n)_" names of the save steps and the conflict dialogs, and the
// first free one.

#include "engine/ConflictNames.h"

#include <cstdio>
#include <sys/stat.h>

namespace conflictnames {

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
