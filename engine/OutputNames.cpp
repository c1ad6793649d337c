// The names of a source's repaired outputs in the work folder.

#include "engine/OutputNames.h"

#include "engine/ConflictNames.h"

namespace outputnames {

QString thumbnailName(const QString& sourceName, int number)
{
    const QString ending = sourceName.right(3);
    // Only the last three characters are compared, so a name ending "xpeg", with no dot, still
    // counts.
    const bool jpeg = ending == QLatin1String("PEG") || ending == QLatin1String("peg");
    const int cut = jpeg ? 5 : 4;
    // A name shorter than the cut leaves an empty stem instead of a negative count; "/a.jpeg" (7
    // characters) loses 5 and keeps "/a".
    const QString stem = sourceName.left(qMax(0, int(sourceName.size()) - cut));
    return stem + QStringLiteral("_[T%1]").arg(number) + (jpeg ? QStringLiteral(".jpeg") : QStringLiteral(".jpg"));
}

QString thumbnailFolder(const QString& workFolder)
{
    return conflictnames::thumbnailFolder(workFolder) + QLatin1Char('/');
}

} // namespace outputnames
