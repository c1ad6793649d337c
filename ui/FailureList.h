#pragma once

// The window's lists of images that failed: a heading and one line per image,
// the message cut after the first twenty so a long batch's box still fits on
// the screen, the whole list in the box's details.

#include "platform/IoOutcome.h"

#include <QString>
#include <QStringList>

namespace failurelist {

// How many lines a list names before it only counts the rest.
constexpr int kNamed = 20;

// One line of a list: the image's name and why it failed.
QString line(const QString& name, const QString& reason);
// The same for a step that failed: the system's reason in the user's words.
QString line(const QString& name, const platform::IoOutcome& failure);

// A list as a message box shows it.
struct Message {
    // The heading, then the first kNamed lines, each on its own line, then
    // "and N more" for the rest.
    QString text;
    // The heading and every line, for the box's details; empty when the text
    // already names them all.
    QString details;
};
Message message(const QString& heading, const QStringList& lines);

} // namespace failurelist
