// The file page's list: adding photos, the duplicate refusal, sizes and
// dates, removal and the select-all box.

#include "state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FileChooser.h"
#include "ui/ListLook.h"
#include "ui/TreeRows.h"
#include "ui/WindowMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

enum FileListColumn {
    ColName,
    ColPath,
    ColSize,
    ColFileId,
    ColParentId,
    ColStatus,
    ColTemporaryPath,
    ColModified,
    ColCreated,
    FileListColumns
};

const char* const kDateFormat = "ddd MMM dd yyyy hh:mm:ss";

bool hasJpegSuffix(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1);
    return suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG") || suffix == QLatin1String("jpg")
        || suffix == QLatin1String("jpeg");
}

void setUpFileList(QTreeWidget* list)
{
    list->setColumnCount(FileListColumns);
    list->setGeometry(24, 226, 750, 250);
    list->setHeaderLabels({BrowseRepairDlg::tr("  File Name"), BrowseRepairDlg::tr("  Path"),
        BrowseRepairDlg::tr(" Size(KB)"), BrowseRepairDlg::tr("FileID"), BrowseRepairDlg::tr("ParentID"),
        BrowseRepairDlg::tr("Status"), BrowseRepairDlg::tr("TemporaryPath"), BrowseRepairDlg::tr("Modified date"),
        BrowseRepairDlg::tr("Created date")});
    listlook::setUpFrame(list);
    for (int column : {ColFileId, ColParentId, ColStatus, ColTemporaryPath})
        list->setColumnHidden(column, true);
    list->setColumnWidth(ColName, 150);
    list->setColumnWidth(ColPath, 150);
    list->setColumnWidth(ColSize, 70);
    list->setColumnWidth(ColModified, 165);
    list->setColumnWidth(ColCreated, 165);
    list->setFont(listlook::font(false));
}

} // namespace

void BrowseRepairDlg::AddFilesProcess()
{
    lstSelectedFiles = filechooser::openFiles(this, tr("Select one or more files to open"), QStringLiteral("/home"),
        tr("Images (*.jpg *.jpeg *.JPEG *.JPG)"));
    if (lstSelectedFiles.isEmpty()) {
        RemovFileBtnN->setEnabled(true);
        if (nFilesAdded != 0)
            return;
        RemovFileBtnN->setEnabled(false);
        Add_FilesmainString->show();
        pBigAddFileBtn->show();
        StartRepairFilesBtnN->hide();
        StartRepairFilesBtnN->setEnabled(false);
        label_2->setEnabled(false);
        return;
    }

    pBigAddFileBtn->hide();
    StartRepairFilesBtnN->setEnabled(false);
    if (!g_fileListHeaderBuilt) {
        g_fileListHeaderBuilt = true;
        setUpFileList(pFileList);
    }
    pFileList->setStyleSheet(QLatin1String(listlook::kIndicators));

    // The window keeps painting between two paths, so another add may
    // replace the list meanwhile: the loop goes on over whatever it holds.
    for (int i = 0; i < lstSelectedFiles.size(); ++i) {
        QCoreApplication::processEvents();
        if (i >= lstSelectedFiles.size())
            break;
        const QString path = lstSelectedFiles.at(i);
        if (isFileAlreadyAdded(path))
            continue;
        const QFileInfo info(path);
        if (!hasJpegSuffix(info.fileName()) || info.isDir())
            continue;

        auto* row = new QTreeWidgetItem(pFileList);
        row->setText(ColName, info.fileName());
        row->setText(ColPath, path);
        row->setText(ColSize, formatSizeKb(info.size()));
        row->setTextAlignment(ColSize, Qt::AlignRight);
        row->setText(ColFileId, QString::number(nNextFileID));
        row->setText(ColParentId, QStringLiteral("1"));
        row->setText(ColStatus, QString::number(info.size()));
        row->setText(ColTemporaryPath, path);
        row->setText(ColModified, info.lastModified().toString(QLatin1String(kDateFormat)));
        row->setText(ColCreated, info.birthTime().toString(QLatin1String(kDateFormat)));
        row->setCheckState(ColName, Qt::Checked);
        for (int column : {ColName, ColSize, ColFileId, ColParentId, ColStatus, ColTemporaryPath})
            row->setSizeHint(column, QSize(18, 18));
        row->setFont(ColName, listlook::font(true));
        for (int column = ColPath; column <= ColTemporaryPath; ++column)
            row->setFont(column, listlook::font(false));
        pFileList->setIconSize(QSize(16, 16));
        ++nNextFileID;
        ++nFilesAdded;
    }

    // Wider fonts than the one the widths were made for must not clip the
    // modification time.
    pFileList->resizeColumnToContents(ColModified);
    pFileList->setColumnWidth(ColModified, std::max(165, pFileList->columnWidth(ColModified)));

    AddFilesBtnN->show();
    Add_FilesmainString->hide();
    RemovFileBtnN->show();
    RemovFileBtnN->setEnabled(true);
    pBigAddFileBtn->hide();
    StartRepairFilesBtnN->show();
    StartRepairFilesBtnN->setEnabled(true);
    checkBox1->setEnabled(true);
    label_2->setEnabled(true);

    bool allChecked = true;
    treerows::forEach(pFileList, [&allChecked](QTreeWidgetItem* row) {
        allChecked = allChecked && row->checkState(0) == Qt::Checked;
    });
    checkBox1->setCheckState(allChecked ? Qt::Checked : Qt::PartiallyChecked);
    globalState.filesAdded = 1;
}

bool BrowseRepairDlg::isFileAlreadyAdded(QString path)
{
    for (int i = 0; i < pFileList->topLevelItemCount(); ++i) {
        if (pFileList->topLevelItem(i)->text(ColPath).compare(path, Qt::CaseInsensitive) != 0)
            continue;
        QMessageBox box;
        windowmessages::setUp(box, QFileInfo(path).fileName() + QStringLiteral("\n") + tr("File name already added to list."),
            QStringLiteral(":/images/info.png"));
        box.setStandardButtons(QMessageBox::Ok);
        windowmessages::run(box);
        return true;
    }
    return false;
}

// A count of KB, rounded down to the largest whole unit that fits: 5.5 MiB
// reads 5120, not 5632.
QString BrowseRepairDlg::formatSizeKb(qint64 bytes)
{
    const qint64 kib = 1024;
    const qint64 mib = kib * 1024;
    const qint64 gib = mib * 1024;
    if (bytes >= gib)
        return QString::number(bytes / gib * mib);
    if (bytes >= mib)
        return QString::number(bytes / mib * kib);
    return QString::number(bytes / kib);
}

void BrowseRepairDlg::RemoveFrmListProcess()
{
    for (int i = 0; i < pFileList->topLevelItemCount();) {
        QTreeWidgetItem* row = pFileList->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked) {
            delete pFileList->takeTopLevelItem(i);
        } else {
            for (int c = 0; c < row->childCount();) {
                if (row->child(c)->checkState(0) == Qt::Checked)
                    delete row->takeChild(c);
                else
                    ++c;
            }
            ++i;
        }
        checkBox1->setCheckState(Qt::Unchecked);
    }

    if (pFileList->topLevelItemCount() == 0) {
        checkBox1->setCheckState(Qt::Unchecked);
        checkBox1->setEnabled(false);
        RemovFileBtnN->setEnabled(false);
        StartRepairFilesBtnN->setEnabled(false);
    }
    if (!treerows::anyChecked(pFileList))
        StartRepairFilesBtnN->setEnabled(false);
}

void BrowseRepairDlg::OnCheckBoxbtnClicked(bool state)
{
    checkBox1->setTristate(false);
    treerows::setAll(pFileList, state ? Qt::Checked : Qt::Unchecked);
    StartRepairFilesBtnN->setEnabled(state);
    RemovFileBtnN->setEnabled(state);
}

void BrowseRepairDlg::OnRepairItemClicked(QTreeWidgetItem* pItem, int)
{
    RemovFileBtnN->setEnabled(true);
    const Qt::CheckState state = treerows::followRowClick(pFileList, pItem, checkBox1);
    StartRepairFilesBtnN->setEnabled(state != Qt::Unchecked);
    if (state == Qt::Unchecked)
        RemovFileBtnN->setEnabled(false);
}
