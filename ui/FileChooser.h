#pragma once

// The window's file and folder choosers. A file dialog cannot be driven in a
// test, so a test replaces each with the paths it would return.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace filechooser {

QStringList openFiles(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);
QString existingFolder(QWidget* parent, const QString& caption, const QString& folder);

// While set, the matching chooser shows nothing and returns the hook's answer.
void setOpenFilesAnswer(std::function<QStringList()> answer);
void setFolderAnswer(std::function<QString()> answer);

} // namespace filechooser
