// A repair-list row's kind and the path of its image.

#include "ui/RepairRows.h"

#include "engine/ThumbnailNames.h"
#include "ui/ListColumns.h"

#include <QCoreApplication>
#include <QTreeWidgetItem>

namespace repairrows {

namespace {

// Kinds are stored as ints under this role in the type column, apart from the text that role
// displays; a row whose data was never set reads 0, that is Queued.
constexpr int kKindRole = Qt::UserRole;

// Queued and Source share one text. The final empty return covers an int outside the enum, which a
// cast from stored data can give.
QString typeText(RowKind kind)
{
    switch (kind) {
    case RowKind::Queued:
    case RowKind::Source:
        return QCoreApplication::translate("BrowseRepairDlg", "Original File");
    case RowKind::Thumbnail:
        return QCoreApplication::translate("BrowseRepairDlg", "Thumbnail");
    case RowKind::Invalid:
        return QCoreApplication::translate("BrowseRepairDlg", "invalid File");
    case RowKind::NotRepaired:
        return QCoreApplication::translate("BrowseRepairDlg", "Not repaired");
    }
    return {};
}

} // namespace

RowKind kind(const QTreeWidgetItem* row)
{
    return RowKind(row->data(repairlist::Type, kKindRole).toInt());
}

void setKind(QTreeWidgetItem* row, RowKind kind)
{
    // The data is the kind that kind() reads back; the text only shows it.
    row->setData(repairlist::Type, kKindRole, int(kind));
    row->setText(repairlist::Type, typeText(kind));
}

bool isThumbnail(const QTreeWidgetItem* row)
{
    return kind(row) == RowKind::Thumbnail;
}

bool isNotRepaired(const QTreeWidgetItem* row)
{
    return kind(row) == RowKind::NotRepaired;
}

bool hasImage(const QTreeWidgetItem* row)
{
    const RowKind k = kind(row);
    // True for Queued, Source and Thumbnail rows.
    return k != RowKind::Invalid && k != RowKind::NotRepaired;
}

QString folderFor(const QString& folder, const QTreeWidgetItem* row)
{
    return isThumbnail(row) ? thumbnailnames::folder(folder) : folder;
}

QString imagePath(const QString& folder, const QTreeWidgetItem* row)
{
    // For folder "/work/" and a source row named "a.jpg" this gives "/work/a.jpg"; a thumbnail
    // row's name follows thumbnailnames::folder("/work/") instead.
    return folderFor(folder, row) + row->text(repairlist::Name);
}

} // namespace repairrows
