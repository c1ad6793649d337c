// Makes one folder and says whether there is one afterwards, or why not.

#include "platform/MakeFolder.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace platform {

IoOutcome makeFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (mkdir(name.constData(), 0777) == 0)
        return IoOutcome::ok();
    const int error = errno;
    struct stat status {};
    if (error == EEXIST)
        return stat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) ? IoOutcome::ok()
                                                                               : IoOutcome::failed(ENOTDIR);
    return IoOutcome::failed(error);
}

} // namespace platform
