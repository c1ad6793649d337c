#include "platform/DesktopOpen.h"

#include <QDesktopServices>
#include <QDir>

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

void setUrlOpenerForTest(UrlOpener opener)
{
    testOpener() = std::move(opener);
}

} // namespace platform
