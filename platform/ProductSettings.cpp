// The product's settings: the registry key on Windows, XDG INI files elsewhere.
#include "platform/ProductSettings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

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

enum class FileState { Absent, Readable, Unreadable };

// Anything under the name that cannot be read as a file (no permission, a
// folder, a folder on the way that may not be searched) is there but
// unreadable; only a name that does not exist is absent.
FileState settingsFileState(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? FileState::Absent : FileState::Unreadable;
    QFile file(path);
    if (!S_ISREG(st.st_mode) || !file.open(QIODevice::ReadOnly))
        return FileState::Unreadable;
    return FileState::Readable;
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
    // A file that cannot be read might set the value: the files below it,
    // the user's among them, are not asked in its place.
    for (const QString& path : productSettingsFiles()) {
        const FileState state = settingsFileState(path);
        if (state == FileState::Unreadable)
            return QString();
        if (state == FileState::Absent)
            continue;
        const QSettings file(path, QSettings::IniFormat);
        if (file.contains(name))
            return asText(file.value(name));
    }
    return QString();
#endif
}

bool systemSettingsReadable()
{
#ifdef Q_OS_WIN
    return true;
#else
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& path : productSettingsFiles()) {
        if (!path.startsWith(userFolder + QLatin1Char('/')) && settingsFileState(path) == FileState::Unreadable)
            return false;
    }
    return true;
#endif
}

} // namespace platform
