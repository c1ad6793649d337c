#pragma once

// What a repair-list row is and where its image stands. Each row keeps its
// kind in its data, set where the row is made and where the pass changes
// it; the type column's text only shows it. A thumbnail row is a child of
// its source's row; its name is never asked, since a photo's own name may
// carry a thumbnail's "_[T1]".

#include <QString>

class QTreeWidgetItem;

namespace repairrows {

enum class RowKind {
    Queued,      // a source the pass has not taken up yet ("Original File")
    Source,      // a source the pass took up ("Original File")
    Thumbnail,   // a thumbnail recovered from its parent row's source ("Thumbnail")
    Invalid,     // a source whose main image lacks a marker a decoder needs ("invalid File")
    NotRepaired, // a source with no repaired main image ("Not repaired"); never offered for the save
};

RowKind kind(const QTreeWidgetItem* row);
// Sets the row's kind and the type text that shows it.
void setKind(QTreeWidgetItem* row, RowKind kind);

bool isThumbnail(const QTreeWidgetItem* row);
bool isNotRepaired(const QTreeWidgetItem* row);
// Whether the pass wrote an image for row: its sources and their
// thumbnails, which it checks for the save at its end and at a stop; not a
// source it found invalid or could not repair, whose name may be another
// photo's output.
bool hasImage(const QTreeWidgetItem* row);

// The folder of folder (the work folder or a save's folder, ending in "/")
// that row's image stands in: the thumbnail folder for a thumbnail row.
QString folderFor(const QString& folder, const QTreeWidgetItem* row);

// folderFor() followed by the row's name.
QString imagePath(const QString& folder, const QTreeWidgetItem* row);

} // namespace repairrows
