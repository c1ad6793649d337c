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

// What became of a request to show a local folder or document.
enum class OpenOutcome {
    Opened,    // handed to the desktop
    Missing,   // nothing at the path; the desktop was not asked
    NoProgram, // the desktop had nothing to open it with
};

// openLocalPath() for a path that must exist.
[[nodiscard]] OpenOutcome openExistingLocalPath(const QString& path);

// The path as a message to the user names it: clean, in the system's
// separators.
QString pathForMessage(const QString& path);

// Tests replace the desktop with their own opener; an empty one restores it.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpenerForTest(UrlOpener opener);

} // namespace platform
