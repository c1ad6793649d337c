#include "platform/HelpViewer.h"

#include "platform/DesktopOpen.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString helpPagePath(const QString& helpFolder, HelpContext context)
{
    QString page;
    switch (context) {
    case HelpContext::FileList:
        page = QStringLiteral("adding-photos.html");
        break;
    case HelpContext::RepairPage:
        page = QStringLiteral("repairing.html");
        break;
    case HelpContext::GettingStarted:
        page = QStringLiteral("getting-started.html");
        break;
    case HelpContext::Contents:
        page = QStringLiteral("index.html");
        break;
    }
    return QDir(helpFolder).filePath(page);
}

void showHelp(const QString& helpFolder, HelpContext context, std::function<void(const QString&)> tellUser)
{
    const QString page = helpPagePath(helpFolder, context);
    openExistingLocalPath(page, [page, tellUser = std::move(tellUser)](OpenOutcome outcome) {
        switch (outcome) {
        case OpenOutcome::Opened:
            return;
        case OpenOutcome::Missing:
            tellUser(QCoreApplication::translate("HelpViewer", "The help page could not be found:\n%1\n\n"
                                                               "Please reinstall Halvora JPEG Repair.")
                    .arg(pathForMessage(page)));
            return;
        case OpenOutcome::NoProgram:
            tellUser(QCoreApplication::translate("HelpViewer", "No program was found to show the help.\n"
                                                               "Open this page in a web browser:\n%1")
                    .arg(pathForMessage(page)));
            return;
        }
    });
}

} // namespace platform
