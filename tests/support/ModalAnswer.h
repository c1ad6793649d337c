#pragma once

// Answers the modal windows a test's code opens, from a timer that polls the
// application's active modal window, so that no dialog ever blocks the test.
// (Message boxes are answered where they are run: tests/update/MessageBoxAnswer.h.)

#include <QApplication>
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

} // namespace testsupport
