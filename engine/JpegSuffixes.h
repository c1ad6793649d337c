#pragma once

// The file-name suffixes taken as JPEG: exactly "jpg", "jpeg", "JPEG" and
// "JPG". Mixed case (".Jpg") is not one, in the file list, the save's typed
// names and repair_folder alike.

#include <QString>
#include <QStringList>

namespace jpegsuffixes {

// In the order the file chooser's filter names them.
inline const QStringList& all()
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("JPEG"),
                                         QStringLiteral("JPG")};
    return suffixes;
}

inline bool isJpegSuffix(const QString& suffix)
{
    return all().contains(suffix);
}

// Whether a name's first character, when it is its only dot, starts a
// suffix: it does for a file picked for the file list (".jpg" is a JPEG),
// not for a name typed at a save (".jpg" is a name without one).
enum class LeadingDot { StartsSuffix, PartOfName };

// The text after the name's last dot; empty without a dot that starts one.
inline QString suffixOf(const QString& name, LeadingDot leadingDot)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int firstSuffixDot = leadingDot == LeadingDot::StartsSuffix ? 0 : 1;
    return dot >= firstSuffixDot ? name.mid(dot + 1) : QString();
}

inline bool hasJpegSuffix(const QString& name, LeadingDot leadingDot)
{
    return isJpegSuffix(suffixOf(name, leadingDot));
}

// "*.jpg" and so on, for a case-sensitive folder listing and the file
// chooser's filter.
inline QStringList nameFilters()
{
    QStringList filters;
    for (const QString& suffix : all())
        filters << QStringLiteral("*.") + suffix;
    return filters;
}

} // namespace jpegsuffixes
