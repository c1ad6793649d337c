// What the update does to the process and the clock it reads, replaceable by
// tests so that a test program neither quits nor waits for real seconds.
#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <functional>

namespace updatehooks {

// Tells the application to quit once the installer has been started.
// Default: QCoreApplication::quit(), which closes the main window first; the
// window sees g_installerStarted and ends without its exit question.
extern std::function<void()> quitApplication;

// How long a request may receive nothing before it fails; default 60 s.
extern std::chrono::milliseconds downloadIdleLimit;

// Milliseconds a download timer has run; default: its own elapsed time, 0
// while it has not been started.
extern std::function<qint64(const QElapsedTimer&)> elapsedMilliseconds;

} // namespace updatehooks
