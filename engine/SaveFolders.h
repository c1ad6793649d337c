#pragma once

// A folder of a given name inside another, written with a separator on each
// side of the name: where a save puts its images inside the folder the user
// picked, and the engine's scratch folder inside the temporary folder.

#include <QString>

namespace savefolders {

// How the separators around the name are written. Both name the same
// folder; the folder conflict's steps write them doubled.
enum class Separators { Single, Doubled };

// parent, a separator, name, a separator.
inline QString folderIn(const QString& parent, const QString& name, Separators separators = Separators::Single)
{
    const QString separator = separators == Separators::Doubled ? QStringLiteral("//") : QStringLiteral("/");
    return parent + separator + name + separator;
}

} // namespace savefolders
