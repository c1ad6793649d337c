#pragma once

// Puts the run-state record back as a fresh process has it, alone or as the
// main window does when a repair pass starts: the tests and the fuzz targets
// begin every case from here.

#include "engine/ConflictQuestions.h"
#include "engine/SourceSteps.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "state/RepairResult.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace devsupport {

// The engine's share of the run-state record and the flags a caller may have
// changed.
inline void resetRunState()
{
    sourcesteps::beginSource();
    globalState.stopRequested = 0;
    globalState.repairRunning = 1;
}

// resetRunState, then thumbnails wanted, no conflict answer standing,
// counters at 0 and the result list and write failures emptied.
inline void startRepairPass()
{
    resetRunState();
    GlobalState& g = globalState;
    g.thumbnailOption = 2;
    ConflictQuestions::ClearAnswers();
    g.resultCount = 0;
    g.resultNames.clear();
    g.writeFailures.clear();
    g.invalidFileCount = 0;
    enginelist::free(g.resultHead, g.resultCursor);
}

// Every file below folder, hidden ones included, at any depth.
inline QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace devsupport
