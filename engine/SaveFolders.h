#pragma once

// A folder of a given name inside another, written with a separator on each
// side of the name: where a save puts its images inside the folder the user
// picked, and the engine's scratch folder inside the temporary folder.

#include <QString>

namespace savefolders {

// How the separators around the name are written. Both name the same
// folder; the folder conflict's steps write them doubled.
enum class Separators { Single, Doubled };

// parent, a separator, name: the folder without its closing separator, as
// the chosen folder and the finished window's folder hold it.
inline QString folderPathIn(const QString& parent, const QString& name)
{
    return parent + QLatin1Char('/') + name;
}

// parent, a separator, name, a separator.
inline QString folderIn(const QString& parent, const QString& name, Separators separators = Separators::Single)
{
    if (separators == Separators::Single)
        return folderPathIn(parent, name) + QLatin1Char('/');
    return parent + QStringLiteral("//") + name + QStringLiteral("//");
}

} // namespace savefolders
