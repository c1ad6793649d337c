#include "platform/HelpViewer.h"

#include "platform/DesktopOpen.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString helpPagePath(const QString& helpFolder, int context)
{
    QString page;
    switch (context) {
    case 2:
        page = QStringLiteral("adding-photos.html");
        break;
    case 3:
        page = QStringLiteral("repairing.html");
        break;
    case 4:
        page = QStringLiteral("getting-started.html");
        break;
    default:
        page = QStringLiteral("index.html");
        break;
    }
    return QDir(helpFolder).filePath(page);
}

void showHelp(const QString& helpFolder, int context, std::function<void(const QString&)> tellUser)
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
