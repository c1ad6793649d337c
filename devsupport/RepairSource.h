#pragma once

// Repairs one source file into a work folder as the main window's repair pass
// does for one row: the tests, the benchmarks and the fuzz targets run the
// engine through this one call.

#include "engine/jpg_repair.h"
#include "state/GlobalState.h"

#include <QFileInfo>
#include <QString>

namespace devsupport {

// workFolder ends in "/". The results stay in globalState's result list and
// result names for the caller to read and free.
inline void repairSource(const QString& sourcePath, const QString& workFolder)
{
    GlobalState& g = globalState;
    g.workFolder = workFolder;
    g.sourcePath = sourcePath;
    g.sourceName = QStringLiteral("/") + QFileInfo(sourcePath).fileName();
    g.resultNames.clear();
    g.fileInProgress = 1;
    jpg_repair repair;
    repair.RepairFile(g.sourcePath);
    g.fileInProgress = 0;
}

} // namespace devsupport
