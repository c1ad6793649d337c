/*
 * Every list walk goes through QTreeWidgetItemIterator, which reaches children and hidden rows.
 * setAll and anyChecked build on forEach, and followRowClick counts the checked rows to set the
 * select-all box.
 */
#include "ui/TreeRows.h"

#include "ui/ListColumns.h"

#include <QTreeWidgetItemIterator>

namespace treerows {

void forEach(QTreeWidget* list, const std::function<void(QTreeWidgetItem*)>& visit)
{
    for (QTreeWidgetItemIterator it(list); *it != nullptr; ++it)
        visit(*it);
}

void setAll(QTreeWidget* list, Qt::CheckState state)
{
    forEach(list, [state](QTreeWidgetItem* row) { row->setCheckState(listcolumns::kChecked, state); });
}

bool anyChecked(QTreeWidget* list)
{
    bool found = false;
    // Once found is true, the short-circuit skips checkState, but every row is still visited.
    forEach(list, [&found](QTreeWidgetItem* row) { found = found || row->checkState(listcolumns::kChecked) == Qt::Checked; });
    return found;
}

Qt::CheckState followRowClick(QTreeWidget* list, QTreeWidgetItem* clicked, QCheckBox* selectAll)
{
    int checked = 0;
    int others = 0;
    // For a null or partially checked clicked row, both counts stay zero, so the state falls to
    // Checked.
    if (clicked != nullptr && clicked->checkState(listcolumns::kChecked) != Qt::PartiallyChecked) {
        forEach(list, [&](QTreeWidgetItem* row) { (row->checkState(listcolumns::kChecked) == Qt::Checked ? checked : others) += 1; });
    }
    selectAll->setTristate(true);
    // With 2 checked and 3 others the state is PartiallyChecked, with 0 and 5 it is Unchecked, and
    // with an empty list it is Checked.
    Qt::CheckState state = Qt::Checked;
    if (checked == 0 && others > 0)
        state = Qt::Unchecked;
    else if (checked > 0 && others > 0)
        state = Qt::PartiallyChecked;
    selectAll->setCheckState(state);
    return state;
}

} // namespace treerows
