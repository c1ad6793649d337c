// The one installed answerer of the save steps' conflict questions, and the
// answers cleared before a question or a pass.

#include "engine/ConflictQuestions.h"

#include "state/GlobalState.h"

namespace {
ConflictQuestions* installedAnswerer = nullptr;
}

void ConflictQuestions::Install(ConflictQuestions* answerer)
{
    installedAnswerer = answerer;
}

ConflictQuestions* ConflictQuestions::Installed()
{
    return installedAnswerer;
}

void ConflictQuestions::ClearFolderAnswers()
{
    globalState.renameFolder = 0;
    globalState.cancelled = 0;
}

void ConflictQuestions::ClearFileAnswers()
{
    GlobalState& g = globalState;
    g.overwriteFile = g.renameFile = g.skipFile = 0;
    g.overwriteAllFiles = g.renameAllFiles = g.skipAllFiles = 0;
}

void ConflictQuestions::ClearAnswers()
{
    ClearFileAnswers();
    ClearFolderAnswers();
}
