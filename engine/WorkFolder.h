#pragma once

// Where a repair pass puts its results until they are saved.

#include <QString>

namespace workfolder {

// The work folder of the given name: a folder in this copy's temporary
// folder, ending in "/". Empty for an empty name, or when the copy has no
// temporary folder.
QString path(const QString& name);

} // namespace workfolder
