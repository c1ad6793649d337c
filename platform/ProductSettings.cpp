// The product's settings: the registry key on Windows, XDG INI files elsewhere.
#include "platform/ProductSettings.h"
#include "platform/PathBytes.h"

#include <QSettings>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether the deepest entry that exists on the way to path is a link whose
// target is gone: then something stands under the name, and it is not a file.
bool danglingLinkOnTheWay(QByteArray path)
{
    struct stat st {};
    while (!path.isEmpty() && lstat(path.constData(), &st) != 0) {
        const qsizetype slash = path.lastIndexOf('/');
        path.truncate(slash < 0 ? 0 : slash);
    }
    return !path.isEmpty() && S_ISLNK(st.st_mode) && stat(path.constData(), &st) != 0;
}

// Only a readable regular file (also through a link) is readable, and only a
// name under which nothing stands is absent: no permission, a folder, a
// folder on the way that may not be searched, a link to nowhere (as the file
// or as a folder on the way) all count as there but unreadable.
FileState settingsFileState(const QString& path)
{
    const QByteArray name = pathBytes(path);
    struct stat st {};
    if (stat(name.constData(), &st) != 0) {
        if (errno != ENOENT || danglingLinkOnTheWay(name))
            return FileState::Unreadable;
        return FileState::Absent;
    }
    if (!S_ISREG(st.st_mode))
        return FileState::Unreadable;
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileState::Unreadable;
    close(fd);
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
