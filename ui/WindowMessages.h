#pragma once

// The main window's modal message boxes: parentless, titled with the product
// name. A test answers them through a hook instead of a user.

#include <QMessageBox>
#include <QString>

#include <functional>

namespace windowmessages {

// Titles the box "Halvora JPEG Repair", sets its text and, unless iconPath is
// empty, its icon picture.
void setUp(QMessageBox& box, const QString& text, const QString& iconPath);

// Runs the box modally and returns the standard button that closed it.
int run(QMessageBox& box);

// While set, run() shows nothing and returns what the hook answers.
using TestAnswer = std::function<int(QMessageBox&)>;
void setTestAnswer(TestAnswer answer);

} // namespace windowmessages
