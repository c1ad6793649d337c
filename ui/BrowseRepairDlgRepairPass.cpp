// The repair pass: queueing the checked files, starting the worker thread,
// the pass itself (worker thread) and the row slots that apply its results.

#include "engine/PassOutputs.h"
#include "engine/RepairSource.h"
#include "engine/RunState.h"
#include "engine/StagingFile.h"
#include "engine/TempFolderWiper.h"
#include "engine/ThumbnailNames.h"
#include "engine/WorkFolder.h"
#include "state/GlobalState.h"
#include "platform/FailureReason.h"
#include "platform/TempFolder.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FailureList.h"
#include "ui/ImageProbe.h"
#include "ui/ListColumns.h"
#include "ui/ListLook.h"
#include "ui/RepairRows.h"
#include "ui/TreeRows.h"
#include "ui/WindowMessages.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// The name of the first queued file's folder: the characters between the
// path's last "/" and the one before it, never looking at the first
// character. A file in a root ("C:/photo.jpg", "/photo.jpg") has none and
// takes "CorvaneJPEG".
QString workFolderBase(const QString& path)
{
    QString name;
    const int last = path.lastIndexOf(QLatin1Char('/'));
    if (last >= 1) {
        const int previous = last > 1 ? path.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
        name = previous >= 1 ? path.mid(previous + 1, last - previous - 1) : path.mid(1, last - 1);
    }
    if (name.isEmpty() || name == QLatin1String(":"))
        return QStringLiteral("CorvaneJPEG");
    return name;
}

// FinishRepairRow's second argument for a source the engine never judged: it
// is not marked "invalid File".
constexpr bool kNotAnInvalidFile = false;

void setUpRepairList(QTreeWidget* list)
{
    list->setColumnCount(repairlist::ColumnCount);
    list->setGeometry(22, 150, 343, 290);
    list->setHeaderLabels({BrowseRepairDlg::tr("  List of JPEG Files"), BrowseRepairDlg::tr("  Type"), QString(),
        BrowseRepairDlg::tr(" Resolution")});
    listlook::setUpFrame(list);
    list->setColumnHidden(repairlist::SourcePath, true);
    // The names get what the type needs less; the resolution takes the
    // rest, so a vertical scroll bar never brings a horizontal one.
    list->setColumnWidth(repairlist::Name, 165);
    list->setColumnWidth(repairlist::Type, 82);
    list->setColumnWidth(repairlist::Resolution, 76);
    list->setFont(listlook::font(QFont::Normal));
    list->setStyleSheet(QLatin1String(listlook::kIndicators));
}

} // namespace

void BrowseRepairDlg::OnSaveWindow()
{
    // Scratch and work files go only into a folder private to the user; the
    // shared temporary folder is never worked in.
    if (platform::systemTempFolder().isEmpty()) {
        windowmessages::inform(tr("The repair cannot start: no private work folder can be made in %1 (%2).")
                                   .arg(QDir::toNativeSeparators(platform::sharedTemporaryFolder()),
                                        platform::failureReason(platform::temporaryFolderMade().error)));
        return;
    }
    setUpRepairList(pRepairList);
    const QFont bold = listlook::font(QFont::Bold);
    const QFont normal = listlook::font(QFont::Normal);
    const QSize hint(15, 15);

    nFilesToRepair = 0;
    lstQueuedSources.clear();
    lstListedPhotos = listedPhotoPaths();
    treerows::forEach(pFileList, [&](QTreeWidgetItem* fileRow) {
        if (fileRow->checkState(listcolumns::kChecked) != Qt::Checked)
            return;
        auto* row = new QTreeWidgetItem(pRepairList);
        row->setText(repairlist::Name, fileRow->text(filelist::Name));
        repairrows::setKind(row, repairrows::RowKind::Queued);
        row->setText(repairlist::SourcePath, fileRow->text(filelist::Path));
        row->setCheckState(listcolumns::kChecked, Qt::Checked);
        for (int column = 0; column < repairlist::ColumnCount; ++column) {
            row->setSizeHint(column, hint);
            row->setFont(column, column == repairlist::Name ? bold : normal);
        }
        lstQueuedSources.append(fileRow->text(filelist::Path));
        ++nFilesToRepair;
    });

    ShowLabl->show();
    ShowLabl->setEnabled(false);
    ThumbChkbx->setCheckState(Qt::Checked);
    ThumbChkbx->setEnabled(false);
    pRepairList->setEnabled(false);
    RepairFilesProcess();
}

void BrowseRepairDlg::RepairFilesProcess()
{
    AddFilesBtnN->hide();
    RemovFileBtnN->hide();
    StartRepairFilesBtnN->hide();
    BackBtn->setEnabled(false);
    AbutBtn_2->hide();
    HelpBtn_2->hide();
    UpdateBtn_2->hide();
    SeperateLbl_2->hide();

    repairThread.dialog = this;
    if (!completionConnected) {
        connect(&repairThread, &QRepairThread::ProcessCompleted, this, &BrowseRepairDlg::SwitchToOriginalState);
        completionConnected = true;
    }
    // The previous pass's thread ends just after its last signal; a start
    // while it still runs would start nothing.
    if (repairThread.isRunning())
        repairThread.wait();
    repairThread.StartRepair();
}

void BrowseRepairDlg::repairCheckedFiles()
{
    GlobalState& g = globalState;
    runstate::reset(runstate::Pass::Running);
    g.repairPageShown = 1;
    emit ShowProgress();
    emit SetProgressBarValue(uint(nFilesToRepair));
    emit displayItem();
    emit SetCheckBoxEnabled();

    g.workFolderName = workFolderBase(lstQueuedSources.value(0)) + tr("_Repaired");
    g.workFolder = workfolder::path(g.workFolderName);
    // A photo added from the work folder of an earlier pass is a source: no
    // output or removal of the pass touches it, nor does the clearing below
    // touch any photo of the file list.
    passoutputs::noteSources(lstQueuedSources);
    // The work folder and its thumbnail folder are put on the disk once,
    // after the pass's last rename into them, a stopped pass's too; so is
    // the folder holding each of them that the pass made.
    staging::RenamedFolders renamed;
    // Without its work folder nothing of the pass can be kept: every source
    // is then named as not repaired, with the folder's own reason.
    const platform::IoOutcome workFolderMade = staging::makeFolder(g.workFolder);
    if (workFolderMade.succeeded())
        TempFolderWiper(lstListedPhotos).wipeTempFolder(g.workFolder);

    nRowsTakenUp = 0;
    QStringList failures;
    const uint total = uint(nFilesToRepair);
    uint n = 0;
    for (int row = 0; row < lstQueuedSources.size(); ++row) {
        const QString& path = lstQueuedSources.at(row);
        if (g.stopRequested || g.repairRunning != 1)
            break;
        ++n;
        emit EnableProgressBar();

        const QString progress = tr("Repairing file ") + QString::number(n) + QLatin1Char(' ') + tr("of")
            + QLatin1Char(' ') + QString::number(total);
        const QString percent = total != 0 ? QString::number(n * 100 / total) + QStringLiteral(" %") : QString();
        emit ShowProgressLabel(progress, percent);
        if (total == 1)
            emit SetOverAllProgress(1);
        else
            emit SetOverAllProgressOne(n);
        // The progress signals above only queue; a Stop that came in while
        // they were sent is seen here, before anything of the source is read.
        if (g.stopRequested)
            break;

        nRowsTakenUp = row + 1;
        emit SetRowResolution(row, imageprobe::resolutionText(path));
        if (!workFolderMade.succeeded()) {
            emit FinishRepairRow(row, kNotAnInvalidFile);
            emit RowNotRepaired(row);
            failures << failurelist::line(QFileInfo(path).fileName(), workFolderMade);
            continue;
        }
        const SourceOutcome outcome = repairSource(path, g.workFolder);
        // An earlier source of the pass gave an output of the same name: the
        // row reads, previews and saves the name this photo was written under.
        if (!outcome.mainImageWrittenAs.isEmpty() && outcome.mainImageWrittenAs != QFileInfo(path).fileName())
            emit MainImageWrittenAs(row, outcome.mainImageWrittenAs);

        for (const QString& thumbnail : outcome.thumbnails()) {
            emit AddThumbnailRow(row, QString(thumbnail).remove(QLatin1Char('/')),
                imageprobe::resolutionText(thumbnailnames::workPath(g.workFolder, thumbnail)));
        }
        emit FinishRepairRow(row, outcome.invalid);
        // A source without a repaired main image (unreadable, nothing that
        // decodes, stopped half-way, not written) must not look repaired: its
        // row says so and the message after the pass names it with why.
        if (!outcome.repaired())
            emit RowNotRepaired(row);
        for (const SourceFailure& failure : outcome.failures(QFileInfo(path).fileName()))
            failures << failurelist::line(failure.name, failure.reason);
        if (g.stopRequested || g.cancelled || g.skipAllFiles)
            break;
    }

    QStringList unflushedFolders;
    for (const staging::RenamedFolders::Unflushed& folder : renamed.flush())
        unflushedFolders << failurelist::line(QDir::toNativeSeparators(folder.folder), folder.io);

    emit CheckListedRows();
    emit ShowThumblabl();
    emit SetCheckBoxEnabled();
    emit ThumbChbox();
    emit SelectAllLable();
    emit CompletionMsgBox();
    if (!failures.isEmpty() || !unflushedFolders.isEmpty())
        emit WriteFailuresMsgBox(failures, unflushedFolders);
    runstate::afterPass();
}

void BrowseRepairDlg::OnSetRowResolution(int row, QString resolution)
{
    QTreeWidgetItem* source = pRepairList->topLevelItem(row);
    if (source == nullptr)
        return;
    source->setText(repairlist::Resolution, resolution);
    if (repairrows::kind(source) == repairrows::RowKind::Queued)
        repairrows::setKind(source, repairrows::RowKind::Source);
}

void BrowseRepairDlg::OnMainImageWrittenAs(int row, QString name)
{
    if (QTreeWidgetItem* source = pRepairList->topLevelItem(row))
        source->setText(repairlist::Name, name);
}

void BrowseRepairDlg::OnAddThumbnailRow(int row, QString name, QString resolution)
{
    QTreeWidgetItem* source = pRepairList->topLevelItem(row);
    if (source == nullptr)
        return;
    auto* thumbnail = new QTreeWidgetItem(source);
    thumbnail->setCheckState(listcolumns::kChecked, Qt::Unchecked);
    thumbnail->setText(repairlist::Name, name);
    repairrows::setKind(thumbnail, repairrows::RowKind::Thumbnail);
    thumbnail->setText(repairlist::Resolution, resolution);
    source->setExpanded(true);
}

void BrowseRepairDlg::OnFinishRepairRow(int row, bool invalidFile)
{
    QTreeWidgetItem* source = pRepairList->topLevelItem(row);
    if (source == nullptr)
        return;
    source->setCheckState(listcolumns::kChecked, Qt::Unchecked);
    if (invalidFile)
        repairrows::setKind(source, repairrows::RowKind::Invalid);
}

void BrowseRepairDlg::OnRowNotRepaired(int row)
{
    if (QTreeWidgetItem* source = pRepairList->topLevelItem(row)) {
        source->setCheckState(listcolumns::kChecked, Qt::Unchecked);
        repairrows::setKind(source, repairrows::RowKind::NotRepaired);
    }
}

void BrowseRepairDlg::OnWriteFailuresMsgBox(QStringList failures, QStringList unflushedFolders)
{
    // Sent just after the end message, it arrives while that box runs its
    // own event loop.
    if (completionMessageOpen) {
        lstPassFailuresWaiting = failures;
        lstUnflushedFoldersWaiting = unflushedFolders;
        return;
    }
    QList<failurelist::Message> parts;
    if (!failures.isEmpty())
        parts << failurelist::message(
            tr("These images were not repaired, so no repaired file was kept for them:"), failures);
    if (!unflushedFolders.isEmpty())
        parts << failurelist::message(
            tr("These folders could not be written to the disk, so a power cut may lose the repaired files in them:"),
            unflushedFolders);
    QStringList texts;
    QStringList details;
    for (const failurelist::Message& part : std::as_const(parts)) {
        texts << part.text;
        if (!part.details.isEmpty())
            details << part.details;
    }
    windowmessages::inform(texts.join(QStringLiteral("\n\n")), details.join(QStringLiteral("\n\n")));
}

void BrowseRepairDlg::OnCheckListedRows()
{
    bool listed = false;
    treerows::forEach(pRepairList, [&listed](QTreeWidgetItem* row) {
        if (repairrows::hasImage(row)) {
            row->setCheckState(listcolumns::kChecked, Qt::Checked);
            listed = true;
        }
    });
    if (listed)
        g_repairRowsListed = true;
}
