#include "ui/WindowMessages.h"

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

void setTestAnswer(TestAnswer answer)
{
    testAnswer() = std::move(answer);
}

} // namespace windowmessages
