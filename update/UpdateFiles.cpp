// Names and places of the files the update fetches.
#include "update/UpdateFiles.h"

#include "platform/ProductSettings.h"
#include "platform/TempFolder.h"

#include <QDir>

namespace updatefiles {

QString versionTextName()
{
    return QStringLiteral("CorvaneZentrikRepairforJPEG.txt");
}

QString installerName()
{
    return QStringLiteral("CorvaneZentrikRepairforJPEG.exe");
}

QString downloadFolder()
{
    // Not the engine's scratch folder: a repair pass wipes that after every
    // file, and would take a version text or an installer arriving meanwhile.
    // Without a private temporary folder there is nowhere safe to download to.
    const QString temp = platform::systemTempFolder();
    if (temp.isEmpty())
        return QString();
    const QString folder = temp + QStringLiteral("/Update");
    QDir().mkdir(folder);
    return folder + QLatin1Char('/');
}

QUrl updateAddress(const QString& fileName)
{
    return QUrl(platform::productSetting(QStringLiteral("UpdateLink")) + fileName);
}

QUrl requestAddress(const QUrl& address)
{
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString localPathFor(const QUrl& address)
{
    const QString folder = downloadFolder();
    return folder.isEmpty() ? QString() : folder + address.fileName();
}

} // namespace updatefiles
