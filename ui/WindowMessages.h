#pragma once

// The main window's modal message boxes: parentless, titled with the product
// name, run with modalmessages::run, where a test stands in for the user who
// answers them.

#include "update/ModalMessages.h"

#include <QMessageBox>
#include <QString>

namespace windowmessages {

// Titles the box "Halvora JPEG Repair", sets its text (plain text) and, unless iconPath is
// empty, its icon picture.
void setUp(QMessageBox& box, const QString& text, const QString& iconPath);

// Tells the user something: an information box with the text and an OK
// button, run modally. Details, unless empty, are one click away ("Show
// Details..."), as plain text.
void inform(const QString& text, const QString& details = QString());

// Opens a local folder or document with the desktop. When it is missing, or
// the desktop has nothing to open it with, an information box says so with
// missingText or noProgramText, whose %1 becomes the path: at once, or once
// the desktop's opener has failed.
void openOrExplain(const QString& path, const QString& missingText, const QString& noProgramText);

} // namespace windowmessages
