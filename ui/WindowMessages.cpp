/*
 * setUp shapes every box, inform runs one with an OK button, and openOrExplain turns the desktop
 * opener's outcome into an inform call.
 */
#include "ui/WindowMessages.h"

#include "platform/DesktopOpen.h"

#include <QPixmap>

namespace windowmessages {

void setUp(QMessageBox& box, const QString& text, const QString& iconPath)
{
    box.setWindowTitle(QStringLiteral("Halvora JPEG Repair"));
    // Names of files and folders are shown as they stand, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // An empty iconPath leaves the box's own icon as it was.
    if (!iconPath.isEmpty())
        box.setIconPixmap(QPixmap(iconPath));
}

void inform(const QString& text, const QString& details)
{
    QMessageBox box;
    setUp(box, text, QStringLiteral(":/images/info.png"));
    box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Ok);
    modalmessages::run(box);
}

void openOrExplain(const QString& path, const QString& missingText, const QString& noProgramText)
{
    // Captured by copy: the callback may run after this call has returned.
    platform::openExistingLocalPath(path, [=](platform::OpenOutcome outcome) {
        if (outcome == platform::OpenOutcome::Opened)
            return;
        // Any outcome other than Opened or Missing takes noProgramText.
        const QString text = outcome == platform::OpenOutcome::Missing ? missingText : noProgramText;
        inform(text.arg(platform::pathForMessage(path)));
    });
}

} // namespace windowmessages
