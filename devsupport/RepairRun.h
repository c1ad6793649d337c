#pragma once

// Repairs one file through the engine as the main window's repair pass
// would, into a given work folder, and times it: the benchmarks and the fuzz
// targets share it.

#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "state/RepairResult.h"
#include "devsupport/RepairSource.h"

#include <QStringList>

#include <chrono>
#include <utility>

namespace devsupport {

struct RepairOutcome {
    QStringList resultNames;
    // The images that could not be written, and why: none of them was kept.
    QList<WriteFailure> writeFailures;
    bool invalid = false;
    double milliseconds = 0;
};

// workFolder ends in "/".
inline RepairOutcome repairOne(const QString& sourcePath, const QString& workFolder)
{
    GlobalState& g = globalState;
    g.stopRequested = 0;
    g.cancelled = 0;
    g.skipFile = g.skipAllFiles = 0;
    g.thumbnailOption = 2;
    g.repairRunning = 1;

    const auto start = std::chrono::steady_clock::now();
    devsupport::repairSource(sourcePath, workFolder);
    const auto stop = std::chrono::steady_clock::now();

    RepairOutcome outcome;
    outcome.resultNames = g.resultNames;
    outcome.writeFailures = std::exchange(g.writeFailures, {});
    outcome.invalid = g.invalidFileCount != 0;
    outcome.milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
    g.invalidFileCount = 0;
    enginelist::free(g.resultHead, g.resultCursor);
    return outcome;
}

} // namespace devsupport
