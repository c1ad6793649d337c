// A recovered thumbnail's name and its folder.

#include "engine/ThumbnailNames.h"

namespace thumbnailnames {

QString name(const QString& sourceName, int number)
{
    const QString ending = sourceName.right(3);
    const bool jpeg = ending == QLatin1String("PEG") || ending == QLatin1String("peg");
    // "/photo.jpeg" (11 characters) takes the 5-character cut and "/photo.jpg" (10) the
    // 4-character one, both leaving "/photo". An ending of "Peg" matches neither spelling and
    // takes the 4-character cut.
    const int cut = jpeg ? 5 : 4;
    // qMax makes the stem empty when the name is shorter than the cut, because a negative count
    // would make left return the whole name.
    const QString stem = sourceName.left(qMax(0, int(sourceName.size()) - cut));
    return stem + QStringLiteral("_[T%1]").arg(number) + (jpeg ? QStringLiteral(".jpeg") : QStringLiteral(".jpg"));
}

QString folder(const QString& base)
{
    return base + QStringLiteral("Thumbnail Repaired/");
}

QString workPath(const QString& workFolder, const QString& displayName)
{
    return folder(workFolder) + QLatin1Char('/') + displayName;
}

} // namespace thumbnailnames
