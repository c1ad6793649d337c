// The save pass: the folder chooser, the destination folder and its
// conflicts, the copies out of the work folder and the finished dialog.

#include "engine/RunState.h"
#include "engine/SaveCopy.h"
#include "engine/SaveFile.h"
#include "engine/SaveFolders.h"
#include "engine/StagingFile.h"
#include "engine/ThumbnailNames.h"
#include "state/GlobalState.h"
#include "platform/AbsolutePath.h"
#include "platform/FailureReason.h"
#include "platform/PathBytes.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FailureList.h"
#include "ui/FileChooser.h"
#include "ui/ListColumns.h"
#include "ui/RepairRows.h"
#include "ui/SavingFinishDlg.h"
#include "ui/TreeRows.h"
#include "ui/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>

#include <utility>

void BrowseRepairDlg::SaveImage()
{
    GlobalState& g = globalState;
    // The chooser starts in the user's home folder: there is no "/root" a
    // user could save to on this system.
    const QString picked = filechooser::existingFolder(this, tr("Select Folder"), QDir::homePath());
    if (picked.isEmpty()) {
        g.chosenFolder = picked;
        return;
    }
    // Spelled as the system reaches it: a ".." after a link is never
    // tidied away as text.
    g.chosenFolder = platform::absolutePath(picked);

    g.saveRootFolder = g.chosenFolder;
    runstate::beforeSave();

    prepareDestinationFolder();
    if (g.cancelled == 1) {
        windowmessages::inform(tr("Saving was cancelled."));
        return;
    }
    if (g.renameFolder == 1)
        g.chosenFolder = savefolders::folderPathIn(g.chosenFolder, g.destFolderName);

    saveRepairedFiles();

    // Only what was written counts as saved, and every image that was not is
    // named with why: skipped, left as it was, or the copy's failure.
    if (!lstRowsNotSaved.isEmpty()) {
        const failurelist::Message notSaved = failurelist::message(tr("These images were not saved:"), lstRowsNotSaved);
        windowmessages::inform(notSaved.text, notSaved.details);
    }
    if (!lstStagingNotCleared.isEmpty()) {
        const failurelist::Message notCleared = failurelist::message(
            tr("These files left by an interrupted save could not be removed:"), lstStagingNotCleared);
        windowmessages::inform(notCleared.text, notCleared.details);
    }
    // Every save that handled a row ends in the finished window; it tells a
    // success only when each of them was saved, and how many were otherwise.
    if (nRowsHandled != 0) {
        SavingFinishDlg finished(this, savefolders::folderPathIn(picked, g.destFolderName));
        finished.setSavedCount(g.savedCount, nRowsHandled);
        finished.exec();
    } else {
        windowmessages::inform(tr("No image was saved."));
    }
}

int BrowseRepairDlg::prepareDestinationFolder()
{
    GlobalState& g = globalState;
    g.destFolderName = g.workFolderName;
    g.destFolder = savefolders::folderIn(g.saveRootFolder, g.destFolderName);
    SaveFile save;
    save.MakeDestFolder(platform::pathBytes(g.destFolder).constData());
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
    // Each folder the save renamed into is put on the disk once, after its
    // last copy, and so is the folder holding each folder the save made; an
    // image saved into one that could not be is not saved.
    staging::RenamedFolders renamed;
    if (g.destFolderMade.succeeded() && g.destFolderOrigin == platform::FolderOrigin::MadeNow)
        renamed.noteMade(g.destFolder);
    const QString saveFolder = savefolders::folderIn(g.chosenFolder, QDir(sourceFolder).dirName());
    if (g.renameFolder == 1)
        g.destFolder = saveFolder;
    // An image whose folder cannot be made is not copied: it is named with
    // the folder's own reason (a full disk, no inode left), not with the
    // missing folder a copy into it would report.
    const platform::IoOutcome saveFolderMade =
        g.destFolderMade.succeeded() ? staging::makeFolder(g.destFolder) : g.destFolderMade;
    const QString thumbnailFolder = thumbnailnames::folder(saveFolder);
    const platform::IoOutcome thumbnailFolderMade =
        saveFolderMade.succeeded() ? staging::makeFolder(thumbnailFolder, platform::FinalLink::NotFollowed) : saveFolderMade;

    // A save killed while it copied left its staging files behind: they go
    // before anything is written, those a live writer holds stay.
    lstStagingNotCleared.clear();
    for (const auto& [folder, made] :
         {std::pair(saveFolder, saveFolderMade), std::pair(thumbnailFolder, thumbnailFolderMade)}) {
        if (!made.succeeded())
            continue;
        for (const staging::Uncleared& left : staging::removeStale(folder))
            lstStagingNotCleared << failurelist::line(QDir::toNativeSeparators(left.path), left.io);
    }

    // What became of one checked row's image: saved, left as it was, or why
    // not; copiedTo is where a copy went.
    QString copiedTo;
    const auto saveRow = [&](QTreeWidgetItem* row, const QString& name) -> savecopy::Outcome {
        const platform::IoOutcome& folderMade = repairrows::isThumbnail(row) ? thumbnailFolderMade : saveFolderMade;
        if (!folderMade.succeeded())
            return {savecopy::Status::Failed, folderMade};
        if (!repairrows::hasImage(row))
            return {savecopy::Status::NoSource, platform::IoOutcome::ok()};
        const QString source = repairrows::imagePath(sourceFolder, row);
        QString target = repairrows::imagePath(saveFolder, row);

        savecopy::Existing existing = savecopy::Existing::Keep;
        if (g.overwriteFolder == 1) {
            g.destFilePath = name;
            if (savecopy::entryAt(target)) {
                target = save.ResolveSavePath(platform::pathBytes(repairrows::imagePath(g.destFolder, row)).constData());
                // A new name may be taken by the time it is written (or
                // none was free): a Rename never replaces what stands there.
                if (g.renameFile == 1 || g.renameAllFiles == 1)
                    existing = savecopy::Existing::Refuse;
            }
            if (g.overwriteFile == 1 || g.overwriteAllFiles == 1)
                existing = savecopy::Existing::Replace;
        }

        // An empty target is the answer Skip (or Skip All).
        if (target.isEmpty())
            return {savecopy::Status::Skipped, platform::IoOutcome::ok()};
        copiedTo = target;
        // The thumbnail folder was made not to be a link: one put there since is refused.
        return savecopy::copyRepaired(source, target, existing,
            repairrows::isThumbnail(row) ? platform::FinalLink::NotFollowed : platform::FinalLink::Followed);
    };

    lstRowsNotSaved.clear();
    nRowsHandled = 0;
    QList<std::pair<QString, QString>> savedInto; // a row's name, its folder
    for (QTreeWidgetItemIterator it(pRepairList); *it != nullptr; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->checkState(listcolumns::kChecked) != Qt::Checked || row->isHidden())
            continue;
        ++nRowsHandled;
        const QString name = row->text(repairlist::Name);
        const savecopy::Outcome outcome = saveRow(row, name);
        row->setCheckState(listcolumns::kChecked, Qt::Unchecked);
        switch (outcome.status) {
        case savecopy::Status::Saved:
            ++g.savedCount;
            savedInto.append({name, platform::tidyPath(QFileInfo(copiedTo).path())});
            break;
        case savecopy::Status::Kept:
            lstRowsNotSaved << failurelist::line(name, tr("left as it was: a file of this name is already in the folder"));
            break;
        case savecopy::Status::Skipped:
            lstRowsNotSaved << failurelist::line(name, tr("skipped, as you answered"));
            break;
        case savecopy::Status::NoSource:
            lstRowsNotSaved << failurelist::line(name, tr("no repaired image to save"));
            break;
        case savecopy::Status::Failed:
            lstRowsNotSaved << failurelist::line(name, outcome.io);
            break;
        }
        checkBox1_2->setCheckState(Qt::Unchecked);
    }
    const QList<staging::RenamedFolders::Unflushed> unflushed = renamed.flush();
    for (const auto& [name, savedFolder] : std::as_const(savedInto)) {
        for (const staging::RenamedFolders::Unflushed& folder : unflushed) {
            if (!folder.mayLose(savedFolder))
                continue;
            --g.savedCount;
            lstRowsNotSaved << failurelist::line(name,
                tr("its folder could not be written to the disk, so a power cut may lose it: %1")
                    .arg(platform::failureReason(folder.io.error)));
            break;
        }
    }

    SaveRepairBtn->setVisible(true);
    SaveRepairBtn->setEnabled(false);
    treerows::forEach(pRepairList, [](QTreeWidgetItem* row) {
        if (row->checkState(listcolumns::kChecked) == Qt::Checked)
            row->setCheckState(listcolumns::kChecked, Qt::Unchecked);
    });
    runstate::afterSave();
    return 1;
}
