#pragma once

// Answers the modal windows a test's code opens, from a timer that polls the
// application's active modal window, so that no box or dialog ever blocks
// the test.

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace testsupport {

// From now on, while timer runs, hands the active modal window to answer at
// every tick on which it is a Window.
template <typename Window>
void pollModal(QTimer& timer, std::function<void(Window*)> answer)
{
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, &timer, [answer = std::move(answer)] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget()))
            answer(window);
    });
    timer.start();
}

// Answers every message box that comes up with OK and keeps what it showed;
// other modal windows are left alone.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
    {
        pollModal<QMessageBox>(timer, [this](QMessageBox* box) {
            if (!box->isVisible())
                return;
            titles.append(box->windowTitle());
            texts.append(box->text());
            formats.append(box->textFormat());
            icons.append(box->icon());
            if (beforeAnswer)
                beforeAnswer();
            box->accept();
        });
    }
    QStringList titles, texts;
    QList<Qt::TextFormat> formats;
    QList<QMessageBox::Icon> icons;
    // Runs while a box is open, just before it is answered.
    std::function<void()> beforeAnswer;

private:
    QTimer timer;
};

} // namespace testsupport
