// Where the page of each help topic lies.

#include "platform/HelpViewer.h"

#include <QDir>

namespace platform {

QString helpPagePath(const QString& helpFolder, HelpContext context)
{
    QString page;
    // Each of the four contexts names its own page; a number cast to HelpContext that matches none
    // of them leaves page empty.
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
    // The page is joined to the folder with a separator: for helpFolder "help" and
    // HelpContext::RepairPage the result is "help/repairing.html".
    return QDir(helpFolder).filePath(page);
}

} // namespace platform
