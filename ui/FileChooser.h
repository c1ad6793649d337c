#pragma once

// The window's file and folder choosers. A file dialog cannot be driven in a
// test, so a test stands in for each with the paths it would return.

#include "platform/Seam.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace filechooser {

// The files the user picks in a file dialog (parent, caption, folder, filter).
extern platform::Seam<QStringList(QWidget*, const QString&, const QString&, const QString&)> openFiles;
// The existing folder the user picks (parent, caption, folder); empty when none.
extern platform::Seam<QString(QWidget*, const QString&, const QString&)> existingFolder;

} // namespace filechooser
