// The product's settings: the registry key on Windows, XDG INI files elsewhere.
#include "platform/ProductSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {

const QString kOrganisation = QStringLiteral("Corvane Data Recovery");
const QString kApplication = QStringLiteral("Halvora JPEG Repair");

// An unquoted value with commas reads back from an INI file as a list; the
// settings hold single texts, so put it back together.
QString asText(const QVariant& value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

QStringList productSettingsFiles()
{
    const QString relative = kOrganisation + QLatin1Char('/') + kApplication + QStringLiteral(".conf");
    // GenericConfigLocation lists the user's folder first, then the
    // system-wide ones; the system-wide ones take precedence here.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    folders.removeAll(userFolder);
    folders.append(userFolder);
    QStringList files;
    for (const QString& folder : folders) {
        if (!folder.isEmpty())
            files.append(folder + QLatin1Char('/') + relative);
    }
    return files;
}

QString productSetting(const QString& name)
{
#ifdef Q_OS_WIN
    const QSettings registry(QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, kApplication);
    return asText(registry.value(name));
#else
    for (const QString& path : productSettingsFiles()) {
        if (!QFileInfo(path).isFile())
            continue;
        const QSettings file(path, QSettings::IniFormat);
        if (file.contains(name))
            return asText(file.value(name));
    }
    return QString();
#endif
}

} // namespace platform
