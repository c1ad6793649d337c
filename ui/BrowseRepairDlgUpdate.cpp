// The window's side of the online update: the silent check at start-up and
// the check on request.

#include "ui/BrowseRepairDlg.h"

void BrowseRepairDlg::startUpdateCheck()
{
}

void BrowseRepairDlg::onUpdateWizard()
{
}
