#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a local folder or document to the desktop's default application.
namespace platform {

// Opens path (a folder or a file) as a local file URL with the desktop's
// default handler; no shell ever sees the path. False when nothing could be
// started for it.
bool openLocalPath(const QString& path);

// Tests replace the desktop with their own opener; an empty one restores it.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpenerForTest(UrlOpener opener);

} // namespace platform
