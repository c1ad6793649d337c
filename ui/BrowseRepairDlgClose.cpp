// Closing the window, the help and the about box.

#include "engine/RunState.h"
#include "state/GlobalState.h"
#include "engine/TempFolderWiper.h"
#include "engine/WorkFolder.h"
#include "platform/HelpViewer.h"
#include "ui/AboutDlg.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/WindowMessages.h"
#include "update/ModalMessages.h"
#include "update/UpdateGlobals.h"

#include <QCloseEvent>

void BrowseRepairDlg::closeEvent(QCloseEvent* event)
{
    GlobalState& g = globalState;
    // Once the update's installer has started, the program ends for it:
    // nothing is asked, and a running pass is stopped and waited for below.
    const bool endingForInstaller = g_installerStarted;
    if (endingForInstaller)
        runstate::requestStop();
    // A pass that is still preparing its work folder has no file in progress
    // yet, but it is running all the same; only a stopped pass may be left
    // to wind down.
    const bool passRunning = repairThread.isRunning() && g.stopRequested == 0;
    if (!endingForInstaller && (g.fileInProgress == 1 || passRunning)) {
        QMessageBox box;
        windowmessages::setUp(box, tr("Please stop the running process before you exit."),
                              QStringLiteral(":/images/info.png"));
        openExitRefusal = &box;
        modalmessages::run(box);
        openExitRefusal = nullptr;
        event->ignore();
        return;
    }

    if (!endingForInstaller) {
        QMessageBox box;
        windowmessages::setUp(box, tr("Exit Application!\nDo you want to exit\nHalvora JPEG Repair?"),
                              QStringLiteral(":/images/question.png"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (modalmessages::run(box) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }

    // The wipe and the reset must not overlap the worker finishing a
    // stopped pass.
    if (repairThread.isRunning())
        repairThread.wait();

    if (!g.workFolder.isEmpty())
        TempFolderWiper(listedPhotoPaths()).wipeTempFolder(workfolder::path(g.workFolderName));
    runstate::afterClose();
    event->accept();
}

void BrowseRepairDlg::reject()
{
    close();
}

void BrowseRepairDlg::OnHelp()
{
    const GlobalState& g = globalState;
    platform::HelpContext context = platform::HelpContext::GettingStarted;
    if (g.repairPageShown == 1)
        context = platform::HelpContext::RepairPage;
    else if (g.filesAdded == 1)
        context = platform::HelpContext::FileList;
    windowmessages::openOrExplain(platform::helpPagePath(g.appDirPath + QStringLiteral("/help"), context),
        tr("The help page could not be found:\n%1\n\nPlease reinstall Halvora JPEG Repair."),
        tr("No program was found to show the help.\nOpen this page in a web browser:\n%1"));
}

void BrowseRepairDlg::onAbtDlg()
{
    // Closing the box only hides it; the window, its parent, deletes it.
    auto* about = new AboutDlg(this);
    about->show();
}
