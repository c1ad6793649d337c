// The "Copy(n)_" names of the save steps and the conflict dialogs, and the
// first free one.

#include "engine/ConflictNames.h"

#include "platform/PathBytes.h"

#include <cerrno>

#include <sys/stat.h>

namespace conflictnames {

QString copyName(int n, const QString& name)
{
    return QStringLiteral("Copy(%1)_").arg(n) + name;
}

bool isFree(const QString& path)
{
    struct stat st {};
    return lstat(platform::pathBytes(path).constData(), &st) != 0 && errno == ENOENT;
}

QString firstFreeName(const QString& folder, const QString& name, FirstCandidate first)
{
    QString candidate = first == FirstCandidate::Name ? name : copyName(1, name);
    for (int n = first == FirstCandidate::Name ? 1 : 2; !isFree(folder + candidate) && n <= kMaxCopies; ++n)
        candidate = copyName(n, name);
    return candidate;
}

} // namespace conflictnames
