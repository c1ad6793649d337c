#include "ui/FileChooser.h"

#include <QFileDialog>

namespace filechooser {

namespace {
std::function<QStringList()>& openFilesAnswer()
{
    static std::function<QStringList()> answer;
    return answer;
}
std::function<QString()>& folderAnswer()
{
    static std::function<QString()> answer;
    return answer;
}
} // namespace

QStringList openFiles(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    if (openFilesAnswer())
        return openFilesAnswer()();
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    if (folderAnswer())
        return folderAnswer()();
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

void setOpenFilesAnswer(std::function<QStringList()> answer)
{
    openFilesAnswer() = std::move(answer);
}

void setFolderAnswer(std::function<QString()> answer)
{
    folderAnswer() = std::move(answer);
}

} // namespace filechooser
