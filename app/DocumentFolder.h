// Where the help pages and the licence document lie for the running program.
#pragma once

#include <QString>

namespace startup {

// The folder holding "help/" and "Eula.pdf": the program's own folder when
// they lie beside it (a build folder, or a copy set up that way), else the
// installed data folder, given relative to the program's folder
// ("../share/halvora-jpeg-repair"). When neither holds them, the program's
// folder, so messages name the place the documents were looked for first.
QString documentFolder(const QString& programFolder, const QString& installedFromProgram);

} // namespace startup
