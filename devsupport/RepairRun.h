#pragma once

// Repairs one file through the engine's per-source step, into a given work
// folder, and times it: the batch tool, the benchmarks and the fuzz targets
// share it. The result list is freed behind each file, so a run over many
// files holds no more than one file's results.

#include "engine/RepairSource.h"
#include "engine/RunState.h"

#include <chrono>

namespace devsupport {

struct [[nodiscard]] RepairOutcome : SourceOutcome {
    double milliseconds = 0;
};

// workFolder ends in "/".
inline RepairOutcome repairOne(const QString& sourcePath, const QString& workFolder)
{
    const auto start = std::chrono::steady_clock::now();
    RepairOutcome outcome{repairSource(sourcePath, workFolder)};
    const auto stop = std::chrono::steady_clock::now();
    outcome.milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
    runstate::clearResults();
    return outcome;
}

} // namespace devsupport
