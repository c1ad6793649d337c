// The save pass: the folder chooser, the destination folder and its
// conflicts, the copies out of the work folder and the finished dialog.

#include "engine/ConflictNames.h"
#include "engine/ConflictQuestions.h"
#include "engine/SaveCopy.h"
#include "engine/SaveFile.h"
#include "state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FileChooser.h"
#include "ui/SavingFinishDlg.h"
#include "ui/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>

void BrowseRepairDlg::SaveImage()
{
    GlobalState& g = globalState;
    // The chooser starts in the user's home folder: there is no "/root" a
    // user could save to on this system.
    g.chosenFolder = filechooser::existingFolder(this, tr("Select Folder"), QDir::homePath());
    const QString picked = g.chosenFolder;
    if (picked.isEmpty())
        return;

    g.saveRootFolder = picked;
    ConflictQuestions::ClearAnswers();
    g.savedCount = 0;

    prepareDestinationFolder();
    if (g.cancelled == 1)
        return;
    if (g.renameFolder == 1)
        g.chosenFolder += QLatin1Char('/') + g.destFolderName;

    saveRepairedFiles();

    // A copy that could not be written is never passed off as saved.
    if (!lstRowsNotSaved.isEmpty()) {
        QMessageBox box;
        windowmessages::setUp(box,
            tr("These images could not be saved; nothing already in the folder was changed:") + QLatin1Char('\n')
                + lstRowsNotSaved.join(QLatin1Char('\n')),
            QStringLiteral(":/images/info.png"));
        box.setStandardButtons(QMessageBox::Ok);
        windowmessages::run(box);
    }
    if (g.savedCount != 0) {
        SavingFinishDlg finished(this, picked + QLatin1Char('/') + g.destFolderName);
        finished.exec();
    }
}

int BrowseRepairDlg::prepareDestinationFolder()
{
    GlobalState& g = globalState;
    g.destFolderName = g.workFolderName;
    g.destFolder = g.saveRootFolder + QLatin1Char('/') + g.destFolderName + QLatin1Char('/');
    SaveFile save;
    save.MakeDestFolder(g.destFolder.toLocal8Bit().constData());
    return 1;
}

void BrowseRepairDlg::saveRepairedFiles()
{
    copyRepairedFiles(globalState.workFolder);
}

int BrowseRepairDlg::copyRepairedFiles(QString sourceFolder)
{
    GlobalState& g = globalState;
    SaveFile save;
    const QString workName = QDir(sourceFolder).dirName();
    if (g.renameFolder == 1)
        g.destFolder = g.chosenFolder + QLatin1Char('/') + workName + QLatin1Char('/');
    QDir().mkdir(g.destFolder);
    const QString saveFolder = g.chosenFolder + QLatin1Char('/') + workName + QLatin1Char('/');
    const QString thumbnailFolder = conflictnames::thumbnailFolder(saveFolder);
    if (!QFileInfo(thumbnailFolder).isDir())
        QDir().mkdir(thumbnailFolder);

    lstRowsNotSaved.clear();
    for (QTreeWidgetItemIterator it(pRepairList); *it != nullptr; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->checkState(0) != Qt::Checked || row->isHidden())
            continue;
        const QString name = row->text(0);
        const QString source = conflictnames::pathFor(sourceFolder, name);
        QString target = conflictnames::pathFor(saveFolder, name);

        bool replace = false;
        if (g.overwriteFolder == 1) {
            g.destFilePath = name;
            if (QFileInfo::exists(target))
                target = save.ResolveSavePath(conflictnames::pathFor(g.destFolder, name).toLocal8Bit().constData());
            replace = g.overwriteFile == 1 || g.overwriteAllFiles == 1;
        }

        // An empty target is a skipped file: handled, nothing written.
        bool handled = true;
        if (!target.isEmpty()) {
            const savecopy::Outcome outcome = savecopy::copyRepaired(source, target, replace);
            handled = outcome == savecopy::Outcome::Saved || outcome == savecopy::Outcome::Kept;
        }
        row->setCheckState(0, Qt::Unchecked);
        if (handled)
            ++g.savedCount;
        else
            lstRowsNotSaved << name;
        checkBox1_2->setCheckState(Qt::Unchecked);
    }

    SaveRepairBtn->setVisible(true);
    SaveRepairBtn->setEnabled(false);
    for (QTreeWidgetItemIterator it(pRepairList); *it != nullptr; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            (*it)->setCheckState(0, Qt::Unchecked);
    }
    g.overwriteFolder = 0;
    return 1;
}
