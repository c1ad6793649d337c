#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString makePrivateFolder()
{
    const QString base = QDir::tempPath();
    const QByteArray usual = QFile::encodeName(base + QStringLiteral("/halvora-%1").arg(geteuid()));
    if (mkdir(usual.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(usual))
            return QFile::decodeName(usual);
    }
    // Someone else's folder (or a link) stands under the usual name.
    QByteArray pattern = usual + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    return base;
}

} // namespace

QString systemTempFolder()
{
    static const QString folder = makePrivateFolder();
    return folder;
}

} // namespace platform
