// The save pass's destination-folder and save-path steps (GUI thread) and the
// result list the repair drivers fill (worker thread).

#include "engine/SaveFile.h"

#include "ui/AlreadyExistFileDlg.h"
#include "engine/ConflictNames.h"
#include "engine/state/EngineLists.h"
#include "ui/FolderExist.h"
#include "engine/state/GlobalState.h"

#include <QDir>
#include <QFileInfo>

void SaveFile::MakeDestFolder(const char* folder)
{
    const QString path = QString::fromLocal8Bit(folder);
    if (!QFileInfo(path).isDir()) {
        // A plain file under that name makes the creation fail; the copies
        // into it fail later and the save pass tells the user.
        QDir().mkdir(path);
        return;
    }
    FolderExist dialog;
    dialog.exec();
    if (globalState.cancelled == 1)
        return;
    globalState.destFolder = globalState.saveRootFolder + QStringLiteral("//") + globalState.destFolderName
        + QStringLiteral("//");
    QDir().mkdir(globalState.destFolder);
}

namespace {

// A typed name keeps its own JPEG suffix; anything else gets ".jpg". Only a
// dot at the second position or later starts a suffix.
QString withJpegSuffix(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 1 ? name.mid(dot + 1) : QString();
    static const QStringList kept = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("JPG"),
                                     QStringLiteral("JPEG")};
    return kept.contains(suffix) ? name : name + QStringLiteral(".jpg");
}

} // namespace

QString SaveFile::ResolveSavePath(const char* target)
{
    GlobalState& g = globalState;
    const QString targetPath = QString::fromLocal8Bit(target);
    if (!QFileInfo::exists(targetPath))
        return targetPath;

    if (g.overwriteAllFiles != 1 && g.renameAllFiles != 1) {
        if (g.skipAllFiles == 1)
            return QString();
        AlreadyExistFileDlg dialog;
        dialog.exec();
    }
    if (g.skipAllFiles == 1 || g.skipFile == 1)
        return QString();

    QString result = targetPath;
    if (g.renameFile == 1) {
        const QString name = withJpegSuffix(g.renameFileName);
        g.destFilePath = name;
        result = conflictnames::folderFor(g.destFolder, name) + name;
    }
    if (g.renameAllFiles == 1) {
        const QString base = g.destFilePath;
        const QString folder = conflictnames::folderFor(g.destFolder, base);
        const QString name = conflictnames::firstFreeFileName(folder, base, targetPath);
        g.destFilePath = name;
        result = folder + name;
    }
    return result;
}

void SaveFile::AppendResult(RepairResult*& head, RepairResult*& tail, const QString& outputPath,
                            const QString& displayName, int rowNumber, uint16_t indexInFile, uint16_t namesBuilt,
                            uint16_t status, uint16_t fromEmbeddedStream)
{
    firstResult = nullptr;
    newResult = nullptr;
    prevResult = nullptr;

    auto* record = new RepairResult;
    record->outputPath = outputPath;
    record->displayName = displayName;
    record->rowNumber = rowNumber;
    record->indexInFile = indexInFile;
    record->namesBuilt = namesBuilt;
    record->status = status;
    record->fromEmbeddedStream = fromEmbeddedStream;

    globalState.resultNames.append(displayName);

    // A tail with a successor: never link into the middle.
    if (!enginelist::appendNoting(head, tail, record, firstResult, newResult, prevResult))
        delete record;
}
