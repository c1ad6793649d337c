// The default process and clock actions of the update.
#include "update/UpdateHooks.h"

#include <QCoreApplication>

namespace updatehooks {

std::function<void()> quitApplication = [] { QCoreApplication::quit(); };

std::chrono::milliseconds downloadIdleLimit = std::chrono::seconds(60);

std::function<qint64(const QElapsedTimer&)> elapsedMilliseconds = [](const QElapsedTimer& timer) {
    return timer.isValid() ? timer.elapsed() : qint64(0);
};

} // namespace updatehooks
