// The conflict dialogs as the answerer of the save steps' questions.

#include "ui/ConflictDialogs.h"

#include "ui/AlreadyExistFileDlg.h"
#include "ui/FolderExist.h"

void ConflictDialogs::AskFolderConflict()
{
    FolderExist dialog;
    dialog.exec();
}

void ConflictDialogs::AskFileConflict()
{
    AlreadyExistFileDlg dialog;
    dialog.exec();
}
