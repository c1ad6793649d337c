#pragma once

// Answers modal dialogs the way a user would: by their buttons' object
// names, or Escape.

#include "tests/support/ModalAnswer.h"

#include <QDialog>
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

// Answers the modal dialogs that come up one after another with the buttons
// given, in order ("" presses Escape); inspect sees each dialog first. The
// watch ends after the last button, or with the next call.
//
// A dialog is answered only once it has been up for two ticks of the watch:
// showing a frameless splash-type window outside the application's event
// loop, as tests do, runs pending timers before the dialog's own loop has
// started, and an answer given then would be lost.
inline std::shared_ptr<Script> answerDialogs(QStringList buttons, std::function<void(QDialog*)> inspect = {})
{
    static QPointer<QTimer> pending;
    delete pending.data();
    auto script = std::make_shared<Script>();
    auto* timer = new QTimer;
    pending = timer;
    auto answered = std::make_shared<QPointer<QDialog>>();
    auto candidate = std::make_shared<QPointer<QDialog>>();
    testsupport::pollModal<QDialog>(*timer, [=](QDialog* dialog) mutable {
        if (dialog == answered->data() || buttons.isEmpty())
            return;
        if (dialog != candidate->data()) {
            *candidate = dialog;
            return;
        }
        *answered = dialog;
        script->met << QString::fromLatin1(dialog->metaObject()->className());
        script->seen = true;
        if (inspect)
            inspect(dialog);
        const QString button = buttons.takeFirst();
        if (buttons.isEmpty()) {
            timer->stop();
            timer->deleteLater();
        }
        if (button.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto* target = dialog->findChild<QPushButton*>(button);
        ASSERT_NE(target, nullptr) << button.toStdString();
        ASSERT_TRUE(target->isVisible()) << button.toStdString();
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
