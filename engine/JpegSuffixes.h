#pragma once

// The file-name suffixes taken as JPEG: exactly "jpg", "jpeg", "JPG" and
// "JPEG". Mixed case (".Jpg") is not one, in the file list, the save's typed
// names and repair_folder alike.

#include <QString>
#include <QStringList>

namespace jpegsuffixes {

inline const QStringList& all()
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("JPG"),
                                         QStringLiteral("JPEG")};
    return suffixes;
}

inline bool isJpegSuffix(const QString& suffix)
{
    return all().contains(suffix);
}

// "*.jpg" and so on, for a case-sensitive folder listing.
inline QStringList nameFilters()
{
    QStringList filters;
    for (const QString& suffix : all())
        filters << QStringLiteral("*.") + suffix;
    return filters;
}

} // namespace jpegsuffixes
