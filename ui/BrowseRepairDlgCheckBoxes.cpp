// The repair page's select-all and "Show Thumbnail" boxes, the slots that
// enable them when a pass ends, and the two page menus.

#include "state/GlobalState.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/ListColumns.h"
#include "ui/RepairRows.h"
#include "ui/TreeRows.h"

#include <initializer_list>

namespace {

// Flips each menu widget; an update button that this shows is enabled.
void toggleMenu(std::initializer_list<QWidget*> items, QWidget* updateButton)
{
    for (QWidget* item : items) {
        const bool show = item->isHidden();
        item->setVisible(show);
        if (item == updateButton && show)
            item->setEnabled(true);
    }
}

} // namespace

void BrowseRepairDlg::OnShowThumblabl()
{
    ShowLabl->show();
}

void BrowseRepairDlg::OnSetCheckBoxEnabled()
{
    checkBox1_2->setCheckState(Qt::Checked);
    checkBox1_2->setEnabled(g_repairRowsListed);
}

void BrowseRepairDlg::OnThumbChbox()
{
    ThumbChkbx->setEnabled(true);
    ShowLabl->setEnabled(true);
}

void BrowseRepairDlg::OnSelectAllLable()
{
    SelectAll_labl->setEnabled(true);
}

void BrowseRepairDlg::OnSaveCheckBoxbtnClicked(bool state)
{
    if (checkBox1_2->isTristate())
        checkBox1_2->setTristate(false);
    treerows::forEach(pRepairList, [this, state](QTreeWidgetItem* row) {
        // A source that was not repaired has nothing to save.
        const bool check = state && !repairrows::isNotRepaired(row);
        row->setCheckState(listcolumns::kChecked, check ? Qt::Checked : Qt::Unchecked);
        SaveRepairBtn->setEnabled(state);
    });
}

void BrowseRepairDlg::OnThumbnailHideChkBox(bool checked)
{
    ShowLabl->show();
    ShowLabl->setEnabled(true);
    treerows::forEach(pRepairList, [checked](QTreeWidgetItem* row) {
        if (!checked) {
            if (repairrows::isThumbnail(row))
                row->setHidden(true);
        } else if (repairrows::kind(row) != repairrows::RowKind::Queued) {
            // A source row that a stop hid before the pass took it up stays
            // hidden.
            row->setHidden(false);
        }
    });
}

void BrowseRepairDlg::OnMenuProduct()
{
    toggleMenu({AbutBtn, SeperateLbl, HelpBtn, UpdateBtn}, UpdateBtn);
}

void BrowseRepairDlg::OnSecondMenuProduct()
{
    toggleMenu({AbutBtn_2, SeperateLbl_2, HelpBtn_2, UpdateBtn_2}, UpdateBtn_2);
    if (!UpdateBtn_2->isHidden() && globalState.repairRunning != 0)
        UpdateBtn_2->setEnabled(false);
}
