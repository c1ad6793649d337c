// Names and places of the files the update fetches.
#include "update/UpdateFiles.h"

#include "engine/RepairSteps.h"
#include "platform/ProductSettings.h"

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
    repairsteps::makeScratchFolder();
    return repairsteps::scratchFolder() + QLatin1Char('/');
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
    return downloadFolder() + address.fileName();
}

} // namespace updatefiles
