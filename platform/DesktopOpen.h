#pragma once

#include "platform/Seam.h"

#include <QString>
#include <QUrl>

#include <functional>

// Hands a local folder or document to the desktop's default application
// (xdg-open) and tells whether that worked.
namespace platform {

// What became of a request to show a local folder or document.
enum class OpenOutcome {
    Opened,    // handed to the desktop
    Missing,   // nothing at the path; the desktop was not asked
    NoProgram, // no opener, or the opener had nothing to open it with
};

// Called once with the outcome: at once when it is known at once (nothing at
// the path, no opener), else from the event loop when the opener ends. An
// opener still running after a few seconds has shown the path with a program
// that stays in the foreground; it counts as opened then.
using OpenDone = std::function<void(OpenOutcome)>;

// Opens path (a folder or a file) as a local file URL with the desktop's
// default handler; no shell ever sees the path.
void openLocalPath(const QString& path, OpenDone done);

// openLocalPath() for a path that must exist.
void openExistingLocalPath(const QString& path, OpenDone done);

// The path as a message to the user names it: clean, in the system's
// separators.
QString pathForMessage(const QString& path);

// The desktop itself: hands a local file URL to xdg-open and reports, as
// openLocalPath() says, how that ended.
extern Seam<void(const QUrl&, OpenDone)> openUrl;

} // namespace platform
