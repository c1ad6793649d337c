// The one installed answerer of the save steps' conflict questions.

#include "engine/ConflictQuestions.h"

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
