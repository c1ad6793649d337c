// Finds the help pages and the licence beside the program or in its installed data folder.
#include "app/DocumentFolder.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString documentFolder(const QString& programFolder, const QString& installedFromProgram)
{
    const auto holdsDocuments = [](const QString& folder) {
        return QFileInfo(folder + QStringLiteral("/help")).isDir() || QFileInfo(folder + QStringLiteral("/Eula.pdf")).isFile();
    };
    if (holdsDocuments(programFolder))
        return programFolder;
    const QString installed = QDir::cleanPath(programFolder + QLatin1Char('/') + installedFromProgram);
    return holdsDocuments(installed) ? installed : programFolder;
}

} // namespace startup
