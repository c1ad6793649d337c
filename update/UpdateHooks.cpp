// The real process, clock, size, trust and check steps of the update.
#include "update/UpdateHooks.h"

#include "update/UpdateFiles.h"

#include <QCoreApplication>

namespace updatehooks {

platform::Seam<void()> quitApplication([] { QCoreApplication::quit(); });

platform::Seam<std::chrono::milliseconds()> downloadIdleLimit([] {
    return std::chrono::milliseconds(std::chrono::seconds(60));
});

platform::Seam<std::chrono::milliseconds()> replyHeaderTimeLimit([] {
    return std::chrono::milliseconds(std::chrono::seconds(10));
});

platform::Seam<qint64()> installerLimit([] { return updatefiles::kInstallerLimit; });

// A timer that was never started reports 0 instead of calling elapsed() on an invalid timer.
platform::Seam<qint64(const QElapsedTimer&)> elapsedMilliseconds([](const QElapsedTimer& timer) {
    return timer.isValid() ? timer.elapsed() : qint64(0);
});

// An empty list adds no authorities of its own.
platform::Seam<QList<QSslCertificate>()> certificateAuthorities([] { return QList<QSslCertificate>(); });

// The real step is the platform function itself, passed as a pointer with no wrapper.
platform::Seam<platform::InstallerVerdict(const QString&)> verifyInstaller(&platform::verifyInstaller);

} // namespace updatehooks
