// A repair-list row's kind and the path of its image.

#include "ui/RepairRows.h"

#include "engine/ThumbnailNames.h"
#include "ui/ListColumns.h"

#include <QCoreApplication>
#include <QTreeWidgetItem>

namespace repairrows {

bool isThumbnail(const QTreeWidgetItem* row)
{
    return row->parent() != nullptr;
}

QString notRepairedText()
{
    return QCoreApplication::translate("BrowseRepairDlg", "Not repaired");
}

bool isNotRepaired(const QTreeWidgetItem* row)
{
    return row->text(repairlist::Type) == notRepairedText();
}

QString folderFor(const QString& folder, const QTreeWidgetItem* row)
{
    return isThumbnail(row) ? thumbnailnames::folder(folder) : folder;
}

QString imagePath(const QString& folder, const QTreeWidgetItem* row)
{
    return folderFor(folder, row) + row->text(repairlist::Name);
}

} // namespace repairrows
