// The save pass's destination-folder and save-path steps (GUI thread): where
// a folder or file already exists, the installed conflict answerer is asked.

#include "engine/JpegSuffixes.h"
#include "engine/SaveFile.h"

#include "engine/ConflictNames.h"
#include "engine/ConflictQuestions.h"
#include "engine/SaveCopy.h"
#include "engine/SaveFolders.h"
#include "state/GlobalState.h"
#include "platform/MakeFolder.h"
#include "platform/PathBytes.h"

#include <sys/stat.h>

namespace {

// With no answerer installed nobody can say yes, so the save writes nothing
// into what already exists: the folder question is answered with Cancel, the
// file question with Skip.
void askFolderConflict()
{
    if (ConflictQuestions* answerer = ConflictQuestions::Installed()) {
        answerer->AskFolderConflict();
        return;
    }
    ConflictQuestions::ClearFolderAnswers();
    globalState.cancelled = 1;
}

void askFileConflict()
{
    if (ConflictQuestions* answerer = ConflictQuestions::Installed()) {
        answerer->AskFileConflict();
        return;
    }
    ConflictQuestions::ClearFileAnswers();
    globalState.skipFile = 1;
}

// Makes the destination folder at path, and notes whether there is one
// now, or why not, and whether it was made here.
void makeDestination(const QString& path)
{
    const platform::MadeFolder made = platform::makeFolder(path);
    globalState.destFolderMade = made;
    globalState.destFolderOrigin = made.origin;
}

} // namespace

void SaveFile::MakeDestFolder(const char* folder)
{
    GlobalState& g = globalState;
    g.destFolderMade = platform::IoOutcome::ok();
    g.destFolderOrigin = platform::FolderOrigin::AlreadyThere;
    struct stat status {};
    if (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
        // A plain file under that name makes the creation fail; the save
        // pass then names every image with the reason.
        makeDestination(platform::pathText(folder));
        return;
    }
    askFolderConflict();
    if (g.cancelled == 1)
        return;
    g.destFolder = savefolders::folderIn(g.saveRootFolder, g.destFolderName, savefolders::Separators::Doubled);
    makeDestination(g.destFolder);
}

namespace {

// A typed name keeps its own JPEG suffix; anything else gets ".jpg".
QString withJpegSuffix(const QString& name)
{
    using jpegsuffixes::LeadingDot;
    return jpegsuffixes::hasJpegSuffix(name, LeadingDot::PartOfName) ? name : name + QStringLiteral(".jpg");
}

} // namespace

QString SaveFile::ResolveSavePath(const char* target)
{
    GlobalState& g = globalState;
    const QString targetPath = platform::pathText(target);
    if (!savecopy::entryAt(targetPath))
        return targetPath;
    // A new name stays in the target's own folder: the caller knows whether
    // it saves a thumbnail, the name does not tell.
    g.destFileFolder = targetPath.left(targetPath.lastIndexOf(QLatin1Char('/')) + 1);

    if (g.overwriteAllFiles != 1 && g.renameAllFiles != 1) {
        if (g.skipAllFiles == 1)
            return QString();
        askFileConflict();
    }
    if (g.skipAllFiles == 1 || g.skipFile == 1)
        return QString();

    QString result = targetPath;
    if (g.renameFile == 1) {
        const QString name = withJpegSuffix(g.renameFileName);
        g.destFilePath = name;
        result = g.destFileFolder + name;
    }
    if (g.renameAllFiles == 1) {
        const QString name =
            conflictnames::firstFreeName(g.destFileFolder, g.destFilePath, conflictnames::FirstCandidate::Name);
        g.destFilePath = name;
        result = g.destFileFolder + name;
    }
    return result;
}
