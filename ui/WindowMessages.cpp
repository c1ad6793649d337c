#include "ui/WindowMessages.h"

#include "platform/DesktopOpen.h"

#include <QPixmap>

namespace windowmessages {

namespace {
TestAnswer& testAnswer()
{
    static TestAnswer answer;
    return answer;
}
} // namespace

void setUp(QMessageBox& box, const QString& text, const QString& iconPath)
{
    box.setWindowTitle(QStringLiteral("Halvora JPEG Repair"));
    box.setText(text);
    if (!iconPath.isEmpty())
        box.setIconPixmap(QPixmap(iconPath));
}

int run(QMessageBox& box)
{
    if (testAnswer())
        return testAnswer()(box);
    return box.exec();
}

void openOrExplain(const QString& path, const QString& missingText, const QString& noProgramText)
{
    const platform::OpenOutcome outcome = platform::openExistingLocalPath(path);
    if (outcome == platform::OpenOutcome::Opened)
        return;
    const QString text = outcome == platform::OpenOutcome::Missing ? missingText : noProgramText;
    QMessageBox box;
    setUp(box, text.arg(platform::pathForMessage(path)), QStringLiteral(":/images/info.png"));
    run(box);
}

void setTestAnswer(TestAnswer answer)
{
    testAnswer() = std::move(answer);
}

} // namespace windowmessages
