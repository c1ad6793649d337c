// The save pass: the folder chooser, the destination folder and its
// conflicts, the copies out of the work folder and the finished dialog.

#include "ui/BrowseRepairDlg.h"

void BrowseRepairDlg::SaveImage()
{
}

int BrowseRepairDlg::prepareDestinationFolder()
{
    return 1;
}

void BrowseRepairDlg::saveRepairedFiles()
{
}

int BrowseRepairDlg::copyRepairedFiles(QString)
{
    return 1;
}
