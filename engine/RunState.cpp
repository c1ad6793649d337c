// Resets the run-state record for a repair pass.

#include "engine/RunState.h"

#include "engine/ConflictQuestions.h"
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
    g.thumbnailOption = 2;
    g.resultCount = 0;
    g.invalidFileCount = 0;
    g.resultNames.clear();
    g.writeFailures.clear();
    enginelist::free(g.resultHead, g.resultCursor);
    g.repairRunning = pass == Pass::Running ? 1 : 0;
}

} // namespace runstate
