// Names and places of the files the update fetches.
#include "update/UpdateFiles.h"

#include "platform/FailureReason.h"
#include "platform/FolderEntry.h"
#include "platform/PathBytes.h"
#include "platform/ProductSettings.h"

#include <fcntl.h>

namespace updatefiles {
namespace {

// A download's folder and its name in it. The folder is opened without
// following a link put in its place, which would lead a removal or a new
// file into another folder; it is then refused.
platform::FolderEntry downloadPlace(const QString& path)
{
    return {platform::pathBytes(path), platform::FinalLink::NotFollowed};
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
    const platform::FolderEntry place = downloadPlace(path);
    (void)place.remove();
}

platform::IoOutcome openDownload(DownloadFile& file)
{
    const platform::FolderEntry place = downloadPlace(file.fileName());
    const platform::IoOutcome freed = place.remove();
    if (!freed.succeeded())
        return freed;
    const int fd = ::openat(place.folder.get(), place.name.constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return platform::IoOutcome::failedNow();
    file.openOn(fd);
    return platform::IoOutcome::ok();
}

QString closeDownload(DownloadFile& file)
{
    const platform::IoOutcome closed = file.finish();
    return closed.succeeded() ? QString() : platform::failureReason(closed.error);
}

} // namespace updatefiles
