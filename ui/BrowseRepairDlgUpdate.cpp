// The window's side of the online update: the silent check at start-up and
// the check on request.

#include "ui/BrowseRepairDlg.h"

#include "update/QCheckUpdate.h"
#include "update/UpdateGlobals.h"

void BrowseRepairDlg::startUpdateCheck()
{
    g_checkUpdateDialog = new QCheckUpdate(this);
    g_checkUpdateDialog->setVisible(false);
}

void BrowseRepairDlg::onUpdateWizard()
{
    // The earlier checker goes with its dialogs.
    delete g_checkUpdateDialog;
    g_checkUpdateDialog = nullptr;
    g_reportNoUpdate = true;
    g_checkUpdateDialog = new QCheckUpdate(this);
    g_checkUpdateDialog->setVisible(false);
}
