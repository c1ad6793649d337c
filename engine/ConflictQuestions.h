#pragma once

// The two questions the save steps put to the user, and who answers them.
//
// The engine never shows a window: when the destination folder or a target
// file already exists, SaveFile::MakeDestFolder and SaveFile::ResolveSavePath
// ask the answerer installed here. The program installs the conflict dialogs
// of ui/, tests install scripted answers. An answer is given the way the
// dialogs give it: through the conflict-answer members of globalState.
class ConflictQuestions {
public:
    virtual ~ConflictQuestions() = default;

    // The folder globalState.destFolderName exists in saveRootFolder. The
    // answer clears renameFolder and cancelled, then sets renameFolder (with
    // the new destFolderName), overwriteFolder or cancelled, or none of them.
    virtual void AskFolderConflict() = 0;

    // The file globalState.destFilePath exists in destFileFolder. The answer
    // clears the six file answers, then sets one of overwriteFile, renameFile
    // (with renameFileName), skipFile, overwriteAllFiles, renameAllFiles or
    // skipAllFiles (with skipFile), or none of them.
    virtual void AskFileConflict() = 0;

    // The answerer the save steps ask from now on; null takes it away. It is
    // not owned and must outlive its installation.
    static void Install(ConflictQuestions* answerer);
    static ConflictQuestions* Installed();

    // The folder answers (renameFolder, cancelled) back at 0.
    static void ClearFolderAnswers();
    // The six file answers back at 0.
    static void ClearFileAnswers();
    // Both: no answer of an earlier save or pass stands.
    static void ClearAnswers();
};
