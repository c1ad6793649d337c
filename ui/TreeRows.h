#pragma once

// Walks over every row of a window list (top-level rows, their children and
// hidden rows alike, in list order) and the select-all rule both lists share.

#include <QCheckBox>
#include <QTreeWidget>

#include <functional>

namespace treerows {

void forEach(QTreeWidget* list, const std::function<void(QTreeWidgetItem*)>& visit);

// Sets every row's check box to state.
void setAll(QTreeWidget* list, Qt::CheckState state);

// True when any row is Checked.
bool anyChecked(QTreeWidget* list);

// After a click on a row: the select-all box becomes tri-state and shows
// whether every row, some or none is Checked. A partially checked clicked
// row counts as "every row". Returns the state set.
Qt::CheckState followRowClick(QTreeWidget* list, QTreeWidgetItem* clicked, QCheckBox* selectAll);

} // namespace treerows
