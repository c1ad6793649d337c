// Names and places of the files the update fetches.
#include "update/UpdateFiles.h"

#include "platform/ProductSettings.h"

#include <QFile>

namespace updatefiles {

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

QString freeDownloadName(const QString& path)
{
    if (!QFile::exists(path))
        return QString();
    QFile download(path);
    return download.remove() ? QString() : download.errorString();
}

void removeDownload(const QString& path)
{
    (void)freeDownloadName(path);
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
