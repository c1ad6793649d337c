// What the update does to the process, the clock it reads, the installer
// size it takes, the authorities it trusts and the installer's check,
// replaceable by tests so that a test program neither quits nor waits for
// real seconds nor sends a gibibyte, can speak to an https server of its own,
// and can act as another process would right after the check.
#pragma once

#include "platform/InstallerSignature.h"
#include "platform/Seam.h"

#include <QElapsedTimer>
#include <QList>
#include <QSslCertificate>

#include <chrono>

namespace updatehooks {

// Tells the application to quit once the installer has been started.
// Real step: QCoreApplication::quit(), which closes the main window first; the
// window sees g_installerStarted and ends without its exit question.
extern platform::Seam<void()> quitApplication;

// How long a request may receive nothing before it fails; really 60 s.
extern platform::Seam<std::chrono::milliseconds()> downloadIdleLimit;

// How soon after its first byte a reply's header must be whole; really 10 s.
extern platform::Seam<std::chrono::milliseconds()> replyHeaderTimeLimit;

// The most of an installer that is taken; really updatefiles::kInstallerLimit.
extern platform::Seam<qint64()> installerLimit;

// Milliseconds a download timer has run; really its own elapsed time, 0
// while it has not been started.
extern platform::Seam<qint64(const QElapsedTimer&)> elapsedMilliseconds;

// The certificate authorities an https server's certificate must come from;
// really none, which leaves the system's own.
extern platform::Seam<QList<QSslCertificate>()> certificateAuthorities;

// Checks the downloaded installer at a path against its signature; really
// platform::verifyInstaller.
extern platform::Seam<platform::InstallerVerdict(const QString&)> verifyInstaller;

} // namespace updatehooks
