#pragma once

// Answers modal dialogs the way a user would: by their buttons' object
// names, or Escape. A dialog the script has no answer for fails the test,
// named, and is closed, so that code which went another way ends the test
// instead of hanging it.

#include "tests/support/ModalAnswer.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace dialoganswer {

// What a scripted run of dialogs met: the class name of each dialog, in order.
struct Script {
    QStringList met;
    bool seen = false; // at least one dialog was met
};

// A dialog's class, object name and title, as a failure names it.
inline std::string described(QDialog* dialog)
{
    return QStringLiteral("%1 (object \"%2\", title \"%3\")")
        .arg(QString::fromLatin1(dialog->metaObject()->className()), dialog->objectName(), dialog->windowTitle())
        .toStdString();
}

// Fails the test with why the dialog was not answered, and closes it, so
// that the exec() the code under test waits in returns.
inline void closeUnanswered(QDialog* dialog, const std::string& why)
{
    ADD_FAILURE() << "dialog " << described(dialog) << " " << why << "; closed unanswered";
    dialog->done(QDialog::Rejected);
}

// The watch answerDialogs runs, if any.
inline QPointer<QTimer>& runningWatch()
{
    static QPointer<QTimer> watch;
    return watch;
}
// Ends it: no dialog is answered or closed from then on.
inline void endWatch()
{
    delete runningWatch().data();
}

// Answers the modal dialogs that come up one after another with the buttons
// given, in order ("" presses Escape); inspect sees each dialog first. The
// watch lasts until the next call, endWatch() or the end of the test that
// called it. Meanwhile a dialog that lacks its answer's button, one that
// comes after the last answer, and one still open a state wait after its
// answer each fail the test, named, and are closed. After a missing button
// no further dialog is answered: the script no longer matches what runs.
//
// A dialog is answered only once it has been up for two ticks of the watch:
// showing a frameless splash-type window outside the application's event
// loop, as tests do, runs pending timers before the dialog's own loop has
// started, and an answer given then would be lost.
inline std::shared_ptr<Script> answerDialogs(QStringList buttons, std::function<void(QDialog*)> inspect = {})
{
    endWatch();
    auto script = std::make_shared<Script>();
    auto* timer = new QTimer;
    runningWatch() = timer;
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    const int total = buttons.size();
    auto answered = std::make_shared<QPointer<QDialog>>();
    auto answeredAt = std::make_shared<QElapsedTimer>();
    auto candidate = std::make_shared<QPointer<QDialog>>();
    auto offScript = std::make_shared<bool>(false);
    testsupport::pollModal<QDialog>(*timer, [=](QDialog* dialog) mutable {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (dialog == answered->data()) {
            if (answeredAt->elapsed() > testsupport::kStateWaitMs)
                closeUnanswered(dialog, "is still open " + std::to_string(answeredAt->elapsed()) + " ms after its answer");
            return;
        }
        if (dialog != candidate->data()) {
            *candidate = dialog;
            return;
        }
        *answered = dialog;
        answeredAt->start();
        script->met << QString::fromLatin1(dialog->metaObject()->className());
        script->seen = true;
        const int nth = script->met.size();
        if (*offScript) {
            closeUnanswered(dialog, "came as dialog " + std::to_string(nth) + ", after one the script did not fit");
            return;
        }
        if (buttons.isEmpty()) {
            closeUnanswered(dialog, "came as dialog " + std::to_string(nth) + ", after the last of the " +
                std::to_string(total) + " answers given");
            return;
        }
        if (inspect)
            inspect(dialog);
        const QString button = buttons.takeFirst();
        if (button.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto* target = dialog->findChild<QPushButton*>(button);
        if (target == nullptr || !target->isVisible()) {
            *offScript = true;
            closeUnanswered(dialog, "came as dialog " + std::to_string(nth) + " of " + std::to_string(total) +
                ", where the script answers " + button.toStdString() + ", a button it " +
                (target == nullptr ? "lacks" : "hides") + " (answers left unused: [" +
                buttons.join(", ").toStdString() + "])");
            return;
        }
        QTest::mouseClick(target, Qt::LeftButton);
    });
    return script;
}

// Answers the next modal dialog alone. The flag tells whether a dialog was
// met.
inline std::shared_ptr<bool> answerNextDialog(const QString& button, std::function<void(QDialog*)> inspect = {})
{
    auto script = answerDialogs({button}, std::move(inspect));
    return std::shared_ptr<bool>(script, &script->seen);
}

} // namespace dialoganswer
