// Finds the help pages and the licence beside the program or in its installed data folder.
#include "app/DocumentFolder.h"

#include "platform/AbsolutePath.h"
#include "platform/PathBytes.h"


#include <sys/stat.h>

namespace startup {
namespace {

// Whether something of the type (S_IFDIR, S_IFREG) stands at path, through links.
bool standsThere(const QString& path, mode_t type)
{
    struct stat status {};
    return stat(platform::pathBytes(path).constData(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

} // namespace

QString documentFolder(const QString& programFolder, const QString& installedFromProgram)
{
    const auto holdsDocuments = [](const QString& folder) {
        return standsThere(folder + QStringLiteral("/help"), S_IFDIR) || standsThere(folder + QStringLiteral("/Eula.pdf"), S_IFREG);
    };
    if (holdsDocuments(programFolder))
        return programFolder;
    const QString installed = platform::absolutePath(programFolder + QLatin1Char('/') + installedFromProgram);
    return holdsDocuments(installed) ? installed : programFolder;
}

} // namespace startup
