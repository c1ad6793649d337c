// Begins and ends one source's repair on the run-state record.

#include "engine/SourceSteps.h"

#include "engine/ScratchFiles.h"
#include "engine/jpg_repair.h"
#include "state/GlobalState.h"

#include <algorithm>
#include <iterator>

namespace sourcesteps {

namespace {

// Both beginSource and endSource call this first, so a source starts with zeroed flags, offsets
// and fingerprints even when the previous source was never ended.
void freeSourceState()
{
    GlobalState& g = globalState;
    jpg_repair::ResetState();
    jpg_repair::FreeStreamSegments();
    g.fileSize = 0;
    g.sosOffset = 0;
    g.sofTableSelector3 = 0;
    g.appendedImageFound = 0;
    g.embeddedJpegFound = 0;
    g.multiStreamFile = 0;
    g.restoreFileSize = 0;
    g.thumbnailPass = 0;
    for (auto& row : g.quantFingerprints)
        std::fill(std::begin(row), std::end(row), 0);
}

} // namespace

void beginSource()
{
    freeSourceState();
    globalState.sourceRead = platform::IoOutcome::ok();
}

void endSource()
{
    GlobalState& g = globalState;
    freeSourceState();
    // Only endSource clears the names and paths. beginSource leaves them as they are, so they may
    // be set before or after it.
    g.sourceName.clear();
    g.sourcePath.clear();
    g.outputPath.clear();
    g.thumbPath1.clear();
    g.thumbName1.clear();
    g.tempFilePath.clear();
    g.rebuiltTempPath.clear();
    g.copyLength = 0;
    scratchfiles::discardAll();
}

} // namespace sourcesteps
