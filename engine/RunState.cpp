// The named states of the run-state record.

#include "engine/RunState.h"

#include "engine/ConflictQuestions.h"
#include "engine/PassOutputs.h"
#include "engine/SourceSteps.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"

namespace runstate {

void reset(Pass pass)
{
    GlobalState& g = globalState;
    sourcesteps::beginSource();
    ConflictQuestions::ClearAnswers();
    g.stopRequested = 0;
    g.fileInProgress = 0;
    g.thumbnailOption = GlobalState::kThumbnailsRepaired;
    g.resultCount = 0;
    clearResults();
    passoutputs::forgetAll();
    // Running sets the flag to 1 and Idle to 0, so idle() leaves no pass running.
    g.repairRunning = pass == Pass::Running ? 1 : 0;
}

void beforeSource()
{
    globalState.resultNames.clear();
    // The unwritten list is emptied with the result names because its entries hold indexes into
    // resultNames (recordUnwritten stores resultNames.size() - 1).
    globalState.unwrittenResults.clear();
    globalState.invalidFileCount = 0;
}

void clearResults()
{
    GlobalState& g = globalState;
    beforeSource();
    g.writeFailures.clear();
    // Only this step frees the result list; beforeSource leaves it collecting for the save.
    enginelist::free(g.resultHead, g.resultCursor);
}

void requestStop()
{
    globalState.stopRequested = 1;
    globalState.fileInProgress = 0;
}

void afterPass()
{
    GlobalState& g = globalState;
    g.fileInProgress = 0;
    g.dhtOutputSize = 0;
    g.repairRunning = 0;
}

void afterStop()
{
    globalState.repairRunning = 0;
    ConflictQuestions::ClearAnswers();
    sourcesteps::endSource();
}

void idle()
{
    reset(Pass::Idle);
    // reset has just begun a source through beginSource, and endSource then drops it again.
    sourcesteps::endSource();
}

void afterClose()
{
    idle();
    // Once the work folder is empty, clearName removes nothing on disk.
    globalState.workFolder.clear();
}

void beforeSave()
{
    ConflictQuestions::ClearAnswers();
    globalState.savedCount = 0;
}

void afterSave()
{
    globalState.overwriteFolder = 0;
}

} // namespace runstate
