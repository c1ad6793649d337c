// A path made absolute against the working folder, by the folder's bytes.

#include "platform/AbsolutePath.h"

#include "platform/PathBytes.h"

#include <QDir>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace platform {

QString absolutePath(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    const std::unique_ptr<char, decltype(&free)> workingFolder(getcwd(nullptr, 0), &free);
    if (!workingFolder)
        return QDir::cleanPath(path);
    return QDir::cleanPath(pathText(workingFolder.get()) + QLatin1Char('/') + path);
}

} // namespace platform
