// The file page's list: adding photos, the duplicate refusal, sizes and
// dates, removal and the select-all box.

#include "state/GlobalState.h"
#include "engine/JpegSuffixes.h"
#include "platform/AbsolutePath.h"
#include "platform/TempFolder.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FileChooser.h"
#include "ui/ListColumns.h"
#include "ui/ListLook.h"
#include "ui/TreeRows.h"
#include "ui/WindowMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace {

const char* const kDateFormat = "ddd MMM dd yyyy hh:mm:ss";

void setUpFileList(QTreeWidget* list)
{
    list->setColumnCount(filelist::ColumnCount);
    list->setGeometry(24, 226, 750, 250);
    list->setHeaderLabels({BrowseRepairDlg::tr("  File Name"), BrowseRepairDlg::tr("  Path"),
        BrowseRepairDlg::tr(" Size(KB)"), BrowseRepairDlg::tr("FileID"), BrowseRepairDlg::tr("ParentID"),
        BrowseRepairDlg::tr("Status"), BrowseRepairDlg::tr("TemporaryPath"), BrowseRepairDlg::tr("Modified date"),
        BrowseRepairDlg::tr("Created date")});
    listlook::setUpFrame(list);
    for (int column : {filelist::FileId, filelist::ParentId, filelist::Status, filelist::TemporaryPath})
        list->setColumnHidden(column, true);
    list->setColumnWidth(filelist::Name, 150);
    list->setColumnWidth(filelist::Path, 150);
    list->setColumnWidth(filelist::Size, 70);
    list->setColumnWidth(filelist::Modified, 165);
    list->setColumnWidth(filelist::Created, 165);
    list->setFont(listlook::font(QFont::Normal));
}

} // namespace

void BrowseRepairDlg::AddFilesProcess()
{
    lstSelectedFiles = filechooser::openFiles(this, tr("Select one or more files to open"), QStringLiteral("/home"),
        tr("Images (%1)").arg(jpegsuffixes::nameFilters().join(QLatin1Char(' '))));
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

    // The window keeps painting while the paths are added, so another add
    // may replace the list meanwhile: the loop goes on over whatever it
    // holds. It paints a few times a second, not after every path: each
    // paint lays out the whole list, which would make a large add quadratic.
    const QFont bold = listlook::font(QFont::Bold);
    const QFont normal = listlook::font(QFont::Normal);
    QElapsedTimer sincePaint;
    sincePaint.start();
    const platform::PrivateFolders scratch;
    for (int i = 0; i < lstSelectedFiles.size(); ++i) {
        if (i == 0 || sincePaint.hasExpired(50)) {
            QCoreApplication::processEvents();
            sincePaint.restart();
        }
        if (i >= lstSelectedFiles.size())
            break;
        // Spelled as the system reaches it: a ".." after a link is never
        // tidied away as text.
        const QString path = platform::absolutePath(lstSelectedFiles.at(i));
        const QFileInfo info(path);
        // The name alone first: a name that is no photo's costs no look at the disk.
        if (!jpegsuffixes::hasJpegSuffix(info.fileName(), jpegsuffixes::LeadingDot::StartsSuffix))
            continue;
        const ListedFiles::Entry entry = ListedFiles::entryFor(path);
        if (isFileAlreadyAdded(entry) || info.isDir() || isInScratchFolder(path, scratch))
            continue;

        // Filled before it joins the list, so the list hears of it once.
        auto* row = new QTreeWidgetItem;
        row->setText(filelist::Name, info.fileName());
        row->setText(filelist::Path, path);
        listedFiles.insert(entry);
        row->setText(filelist::Size, formatSizeKb(info.size()));
        row->setTextAlignment(filelist::Size, Qt::AlignRight);
        row->setText(filelist::FileId, QString::number(nNextFileID));
        row->setText(filelist::ParentId, QStringLiteral("1"));
        row->setText(filelist::Status, QString::number(info.size()));
        row->setText(filelist::TemporaryPath, path);
        row->setText(filelist::Modified, info.lastModified().toString(QLatin1String(kDateFormat)));
        row->setText(filelist::Created, info.birthTime().toString(QLatin1String(kDateFormat)));
        row->setCheckState(filelist::Name, Qt::Checked);
        for (int column : {filelist::Name, filelist::Size, filelist::FileId, filelist::ParentId, filelist::Status, filelist::TemporaryPath})
            row->setSizeHint(column, QSize(18, 18));
        row->setFont(filelist::Name, bold);
        for (int column = filelist::Path; column <= filelist::TemporaryPath; ++column)
            row->setFont(column, normal);
        pFileList->addTopLevelItem(row);
        pFileList->setIconSize(QSize(16, 16));
        ++nNextFileID;
        ++nFilesAdded;
    }

    // Wider fonts than the one the widths were made for must not clip the
    // modification time.
    pFileList->resizeColumnToContents(filelist::Modified);
    pFileList->setColumnWidth(filelist::Modified, std::max(165, pFileList->columnWidth(filelist::Modified)));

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
        allChecked = allChecked && row->checkState(listcolumns::kChecked) == Qt::Checked;
    });
    checkBox1->setCheckState(allChecked ? Qt::Checked : Qt::PartiallyChecked);
    globalState.filesAdded = 1;
}

// A file already listed, under this path or another, is refused; two files
// whose names differ only in letter case are two photos.
bool BrowseRepairDlg::isFileAlreadyAdded(const ListedFiles::Entry& entry)
{
    if (!listedFiles.contains(entry))
        return false;
    windowmessages::inform(QFileInfo(entry.path).fileName() + QStringLiteral("\n") + tr("File name already added to list."));
    return true;
}

// The program's scratch folders are wiped as passes start, on Back, on
// closing and when a copy ends: a photo kept there would be lost, so it is
// refused with why, before anything can touch it.
bool BrowseRepairDlg::isInScratchFolder(const QString& path, const platform::PrivateFolders& scratch)
{
    if (!scratch.hold(path))
        return false;
    windowmessages::inform(QFileInfo(path).fileName() + QStringLiteral("\n")
        + tr("This file lies in the program's scratch folder, which is wiped as repairs run and when the program "
             "ends. Save it to a folder of your own first, then add it from there."));
    return true;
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

QStringList BrowseRepairDlg::listedPhotoPaths() const
{
    QStringList paths;
    treerows::forEach(pFileList, [&paths](QTreeWidgetItem* row) { paths << row->text(filelist::Path); });
    return paths;
}

void BrowseRepairDlg::RemoveFrmListProcess()
{
    for (int i = 0; i < pFileList->topLevelItemCount();) {
        QTreeWidgetItem* row = pFileList->topLevelItem(i);
        if (row->checkState(listcolumns::kChecked) == Qt::Checked) {
            listedFiles.remove(row->text(filelist::Path));
            delete pFileList->takeTopLevelItem(i);
        } else {
            for (int c = 0; c < row->childCount();) {
                if (row->child(c)->checkState(listcolumns::kChecked) == Qt::Checked) {
                    listedFiles.remove(row->child(c)->text(filelist::Path));
                    delete row->takeChild(c);
                } else {
                    ++c;
                }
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
