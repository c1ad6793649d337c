#include "platform/DesktopOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

UrlOpener& testOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

bool openLocalPath(const QString& path)
{
    // The save pass's paths carry doubled separators; the URL gets a clean one.
    const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
    if (testOpener())
        return testOpener()(url);
    return QDesktopServices::openUrl(url);
}

OpenOutcome openExistingLocalPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return OpenOutcome::Missing;
    return openLocalPath(path) ? OpenOutcome::Opened : OpenOutcome::NoProgram;
}

QString pathForMessage(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

void setUrlOpenerForTest(UrlOpener opener)
{
    testOpener() = std::move(opener);
}

} // namespace platform
