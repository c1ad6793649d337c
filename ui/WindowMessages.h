#pragma once

// The main window's modal message boxes: parentless, titled with the product
// name. A test answers them through a hook instead of a user.

#include <QMessageBox>
#include <QString>

#include <functional>

namespace windowmessages {

// Titles the box "Halvora JPEG Repair", sets its text (plain text) and, unless iconPath is
// empty, its icon picture.
void setUp(QMessageBox& box, const QString& text, const QString& iconPath);

// Runs the box modally and returns the standard button that closed it.
int run(QMessageBox& box);

// Tells the user something: an information box with the text and an OK
// button, run modally.
void inform(const QString& text);

// Opens a local folder or document with the desktop. When it is missing, or
// the desktop has nothing to open it with, an information box says so with
// missingText or noProgramText, whose %1 becomes the path: at once, or once
// the desktop's opener has failed.
void openOrExplain(const QString& path, const QString& missingText, const QString& noProgramText);

// While set, run() shows nothing and returns what the hook answers.
using TestAnswer = std::function<int(QMessageBox&)>;
void setTestAnswer(TestAnswer answer);

} // namespace windowmessages
