// The repair page while and after a pass: progress, the end-of-pass
// message, the stop and the way back to the file list.

#include "state/GlobalState.h"
#include "engine/TempFolderWiper.h"
#include "engine/WorkFolder.h"
#include "engine/RunState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/ListColumns.h"
#include "ui/RepairRows.h"
#include "ui/TreeRows.h"
#include "ui/WindowMessages.h"
#include "update/ModalMessages.h"

#include <QDebug>

#include <utility>

void BrowseRepairDlg::DisplaySavedItems()
{
    globalState.repairPageShown = 1;
    frame->hide();
    Preview_Label->show();
    frame2->show();
    SaveRepairBtn->hide();
    StopRepairProcessBtn->show();
    StopRepairProcessBtn->setEnabled(true);
}

void BrowseRepairDlg::OnShowProgress()
{
    label_RepairFileName->show();
    Percnt_Label->show();
}

void BrowseRepairDlg::OnSetProgressBarValue(uint TotalItems)
{
    progressBar->reset();
    progressBar->setValue(0);
    progressBar->setRange(0, int(TotalItems));
}

void BrowseRepairDlg::OnEnableProgressBar()
{
    // One queued before a stop and delivered after it would bring the bar
    // back onto the restored page.
    if (globalState.stopRequested == 0)
        progressBar->show();
}

void BrowseRepairDlg::OnShowProgresslabel(QString progressFile, QString Percent)
{
    label_RepairFileName->setText(progressFile);
    Percnt_Label->setText(Percent);
}

void BrowseRepairDlg::OnSetOverAllProgress(uint one)
{
    progressBar->setValue(int(one));
}

void BrowseRepairDlg::OnSetOverAllProgressOne(uint value)
{
    progressBar->setValue(int(value));
}

void BrowseRepairDlg::SwitchToOriginalState()
{
    pRepairList->setEnabled(true);
    progressBar->hide();
    label_RepairFileName->hide();
    SaveRepairBtn->show();
    StopRepairProcessBtn->hide();
    BackBtn->setEnabled(true);
    AbutBtn_2->setEnabled(true);
    Percnt_Label->hide();
    HelpBtn_2->setEnabled(true);
    UpdateBtn_2->setEnabled(true);
}

void BrowseRepairDlg::OnCompletionMsgBox()
{
    // The pass has ended: a stop question or a refusal to exit still open no
    // longer applies, and the end message must not open on top of it.
    if (openStopQuestion != nullptr)
        openStopQuestion->button(QMessageBox::No)->click();
    if (openExitRefusal != nullptr)
        openExitRefusal->done(QMessageBox::Ok);
    QMessageBox box;
    windowmessages::setUp(box,
        tr("Halvora JPEG Repair lists all extractable\nthumbnails as 'filename_Tx'.Thumbnails are\nsmall sized images "
           "of large JPEG files.\nThese are listed for all files added to\nthe repair list, if available"),
        QString());
    QFont font = box.font();
    font.setPointSize(11);
    box.setFont(font);
    box.setStandardButtons(QMessageBox::Ok);
    completionMessageOpen = true;
    modalmessages::run(box);
    completionMessageOpen = false;
    SaveRepairBtn->setEnabled(true);
    if (!lstPassFailuresWaiting.isEmpty() || !lstUnflushedFoldersWaiting.isEmpty())
        OnWriteFailuresMsgBox(std::exchange(lstPassFailuresWaiting, {}), std::exchange(lstUnflushedFoldersWaiting, {}));
}

void BrowseRepairDlg::StopProcess()
{
    QMessageBox box;
    windowmessages::setUp(box, tr("Do you want to abort the running process?"), QStringLiteral(":/images/question.png"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    openStopQuestion = &box;
    const int answer = modalmessages::run(box);
    openStopQuestion = nullptr;
    // A pass that ended while the question was open has nothing left to stop.
    if (answer != QMessageBox::Yes || !repairThread.isRunning())
        return;

    runstate::requestStop();
    SwitchToOriginalState();
    // The pass leaves at its next stop point and never waits for this
    // thread, so the wait ends; the rest of the run state is reset only
    // once the worker can no longer see it half done.
    if (repairThread.isRunning()) {
        qDebug() << "Thread still Running";
        repairThread.wait();
    }

    treerows::forEach(pRepairList, [this](QTreeWidgetItem* row) {
        if (repairrows::hasImage(row))
            row->setCheckState(listcolumns::kChecked, Qt::Checked);
        // A source the pass had not taken up is hidden. A row it did take up
        // may still wait in the queue for the signal that says so: the pass's
        // own count tells them apart.
        const bool takenUp = pRepairList->indexOfTopLevelItem(row) < nRowsTakenUp;
        if (repairrows::kind(row) == repairrows::RowKind::Queued && !takenUp)
            row->setHidden(true);
    });
    checkBox1_2->setEnabled(true);
    SelectAll_labl->setEnabled(true);

    runstate::afterStop();
}

void BrowseRepairDlg::OnClickedBackBtn()
{
    g_repairRowsListed = false;
    pRepairList->clear();
    graphicsView->hide();
    frame2->hide();
    treerows::setAll(pFileList, Qt::Checked);
    checkBox1->setCheckState(Qt::Checked);
    checkBox1->setEnabled(true);
    AddFilesBtnN->show();
    RemovFileBtnN->show();
    RemovFileBtnN->setEnabled(true);
    StartRepairFilesBtnN->show();
    StartRepairFilesBtnN->setEnabled(true);
    globalState.repairPageShown = 0;
    frame->show();
    UpdateBtn->setEnabled(true);
    runstate::reset(runstate::Pass::Idle);
    if (!globalState.workFolder.isEmpty())
        TempFolderWiper(listedPhotoPaths()).wipeTempFolder(workfolder::path(globalState.workFolderName));
}
