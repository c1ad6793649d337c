// Which file a path names.

#include "platform/FileIdentity.h"

#include "platform/PathBytes.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat status {};
    if (::stat(pathBytes(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity {status.st_dev, status.st_ino};
}

} // namespace platform
