#pragma once

// Stands in for the user who answers the program's message boxes: each box
// that modalmessages::run would open is answered at once, with OK unless the
// test says otherwise, and what it showed is kept.

#include "update/ModalMessages.h"

#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <functional>

namespace testsupport {

class MessageBoxAnswerer {
public:
    QStringList titles, texts;
    // Each box's details, empty for a box without them.
    QStringList details;
    QList<Qt::TextFormat> formats;
    QList<QMessageBox::Icon> icons;
    // Runs in the box's place, as long as it stays open, before it is answered.
    std::function<void()> beforeAnswer;
    // The button that answers a box; OK when empty.
    std::function<int(QMessageBox&)> answer;

private:
    const platform::StandIn<int(QMessageBox&)> user {modalmessages::run, [this](QMessageBox& box) {
        titles.append(box.windowTitle());
        texts.append(box.text());
        details.append(box.detailedText());
        formats.append(box.textFormat());
        icons.append(box.icon());
        if (beforeAnswer)
            beforeAnswer();
        return answer ? answer(box) : int(QMessageBox::Ok);
    }};
};

} // namespace testsupport
