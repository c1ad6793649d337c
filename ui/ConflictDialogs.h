#pragma once

#include "engine/ConflictQuestions.h"

// Answers the save steps' conflict questions with the two modal dialogs:
// FolderExist for an existing destination folder, AlreadyExistFileDlg for an
// existing file. Installed by the program at start-up.
class ConflictDialogs : public ConflictQuestions {
public:
    void AskFolderConflict() override;
    void AskFileConflict() override;
};
