/*
 * Gives each chooser seam its default: a lambda that passes its arguments straight to the matching
 * QFileDialog function, so a test can put its own function in the seam instead.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

namespace filechooser {

platform::Seam<QStringList(QWidget*, const QString&, const QString&, const QString&)> openFiles(
    [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    });

platform::Seam<QString(QWidget*, const QString&, const QString&)> existingFolder(
    [](QWidget* parent, const QString& caption, const QString& folder) {
        // ShowDirsOnly lists folders alone; cancelling the dialog returns an empty string.
        return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
    });

} // namespace filechooser
