// Hands a local folder or document to xdg-open and watches how it ends.

#include "platform/DesktopOpen.h"

#include "platform/PathBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <utility>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

// xdg-open answers a path it has no handler for within moments; one that runs
// longer has started a program that keeps it waiting.
constexpr qint64 kVerdictMs = 10000;

// Reaps the opener and reports its end: a non-zero exit before the verdict
// time means nothing was opened. Polled from the event loop, so the window
// never waits on it, and never killed: a viewer it started outlives the program.
void watchOpener(pid_t pid, OpenDone done)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid, started, done = std::move(done)]() mutable {
        int status = 0;
        pid_t ended = 0;
        do
            ended = waitpid(pid, &status, WNOHANG);
        while (ended < 0 && errno == EINTR);
        const bool running = ended == 0;
        if (running && started->elapsed() < kVerdictMs)
            return;
        if (running) {
            timer->setInterval(1000); // only reaped from now on
        } else {
            timer->stop();
            timer->deleteLater();
        }
        if (!done)
            return;
        // An opener reaped elsewhere (ended < 0) left no status to judge by.
        const bool failed = ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const OpenDone report = std::exchange(done, nullptr);
        report(failed ? OpenOutcome::NoProgram : OpenOutcome::Opened);
    });
    timer->start();
}

void spawnOpener(const QUrl& url, OpenDone done)
{
    const QByteArray opener = pathBytes(QStandardPaths::findExecutable(QStringLiteral("xdg-open")));
    if (opener.isEmpty() || QCoreApplication::instance() == nullptr) {
        done(OpenOutcome::NoProgram);
        return;
    }
    QByteArray argument = url.toEncoded();
    char* argv[] = {const_cast<char*>(opener.constData()), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener.constData(), nullptr, nullptr, argv, environ) != 0) {
        done(OpenOutcome::NoProgram);
        return;
    }
    watchOpener(pid, std::move(done));
}

} // namespace

Seam<void(const QUrl&, OpenDone)> openUrl(&spawnOpener);

void openLocalPath(const QString& path, OpenDone done)
{
    // The save pass's paths carry doubled separators; the URL gets a clean one.
    openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)), std::move(done));
}

void openExistingLocalPath(const QString& path, OpenDone done)
{
    if (!QFileInfo::exists(path)) {
        done(OpenOutcome::Missing);
        return;
    }
    openLocalPath(path, std::move(done));
}

QString pathForMessage(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace platform
