// Names and places of the files the update fetches.
#include "update/UpdateFiles.h"

#include "platform/FileDescriptor.h"
#include "platform/PathBytes.h"
#include "platform/ProductSettings.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace updatefiles {
namespace {

// A download's folder and its name in it. The folder is opened without
// following a link put in its place, which would lead a removal or a new
// file into another folder; it is then refused ("Not a directory", or "Too
// many levels of symbolic links").
struct DownloadPlace {
    explicit DownloadPlace(const QString& path)
        : bytes(platform::pathBytes(path))
        , slash(bytes.lastIndexOf('/'))
        , folder(::open(slash < 0 ? "." : slash == 0 ? "/" : bytes.left(slash).constData(),
              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
        , name(bytes.mid(slash + 1))
    {
    }
    const QByteArray bytes;
    const qsizetype slash;
    platform::FileDescriptor folder;
    QByteArray name;
};

// unlinkat takes a link itself away, never its target; a folder stays.
platform::IoOutcome freeDownloadName(const DownloadPlace& place)
{
    if (!place.folder.isOpen())
        return platform::IoOutcome::failedNow();
    if (::unlinkat(place.folder.get(), place.name.constData(), 0) == 0 || errno == ENOENT)
        return platform::IoOutcome::ok();
    return platform::IoOutcome::failedNow();
}

} // namespace

QString versionTextName()
{
    return QStringLiteral("CorvaneZentrikRepairforJPEG.txt");
}

QString installerName()
{
    return QStringLiteral("CorvaneZentrikRepairforJPEG.exe");
}

QUrl updateAddress(const QString& fileName)
{
    return QUrl(platform::productSetting(QStringLiteral("UpdateLink")) + fileName);
}

QUrl requestAddress(const QUrl& address)
{
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Not the engine's scratch folder: a repair pass wipes that after every
// file, and would take a version text or an installer arriving meanwhile.
QString localPath(const QString& fileName, const platform::UpdateFolder& folder)
{
    return folder.made.succeeded() ? folder.path + QLatin1Char('/') + fileName : QString();
}

QString localPathFor(const QUrl& address, const platform::UpdateFolder& folder)
{
    return localPath(address.fileName(), folder);
}

void removeDownload(const QString& path)
{
    const DownloadPlace place(path);
    (void)freeDownloadName(place);
}

platform::IoOutcome openDownload(QFile& file)
{
    const DownloadPlace place(file.fileName());
    const platform::IoOutcome freed = freeDownloadName(place);
    if (!freed.succeeded())
        return freed;
    const int fd = ::openat(place.folder.get(), place.name.constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return platform::IoOutcome::failedNow();
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return platform::IoOutcome::failed(EIO);
    }
    return platform::IoOutcome::ok();
}

QString closeDownload(QFile& file)
{
    // A close that succeeds clears the error of a write that failed before
    // it: that one is taken first.
    QString problem = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    file.close();
    if (problem.isEmpty() && file.error() != QFileDevice::NoError)
        problem = file.errorString();
    return problem;
}

} // namespace updatefiles
