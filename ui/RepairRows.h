#pragma once

// What a repair-list row is and where its image stands. A thumbnail row is a
// child of its source's row; its name is not asked, since a photo's own name
// may carry a thumbnail's "_[T1]".

#include <QString>

class QTreeWidgetItem;

namespace repairrows {

bool isThumbnail(const QTreeWidgetItem* row);

// The text a source row shows when it has no repaired main image; such a row
// is never checked for the save.
QString notRepairedText();
bool isNotRepaired(const QTreeWidgetItem* row);

// The folder of folder (the work folder or a save's folder, ending in "/")
// that row's image stands in: the thumbnail folder for a thumbnail row.
QString folderFor(const QString& folder, const QTreeWidgetItem* row);

// folderFor() followed by the row's name.
QString imagePath(const QString& folder, const QTreeWidgetItem* row);

} // namespace repairrows
