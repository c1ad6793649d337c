// Closing the window, the help and the about box.

#include "ui/BrowseRepairDlg.h"

#include <QCloseEvent>

void BrowseRepairDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void BrowseRepairDlg::OnHelp()
{
}

void BrowseRepairDlg::onAbtDlg()
{
}
