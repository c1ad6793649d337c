// Hands a local folder or document to xdg-open and watches how it ends.

#include "platform/DesktopOpen.h"

#include "platform/AbsolutePath.h"
#include "platform/PathBytes.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>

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

// The opener is looked for on PATH by its bytes; none there is no program.
// It starts as a child of this program, in its session, and is reaped by
// watchOpener().
void spawnOpener(const QUrl& url, OpenDone done)
{
    if (QCoreApplication::instance() == nullptr) {
        done(OpenOutcome::NoProgram);
        return;
    }
    const SpawnedProgram opener
        = spawnProgram("xdg-open", {url.toEncoded()}, ProgramLookup::OnSearchPath, ChildStart::Inheriting);
    if (!opener.started.succeeded()) {
        done(OpenOutcome::NoProgram);
        return;
    }
    watchOpener(opener.pid, std::move(done));
}

// The file URL of path, made from its bytes: a name that is not valid UTF-8
// reaches the opener with those bytes percent-encoded. Any other name gets
// the URL QUrl::fromLocalFile gives, as the characters that one leaves as
// they stand in a path are left here too.
QUrl localFileUrl(const QString& path)
{
    const QByteArray bytes = pathBytes(path);
    const QByteArray encoded = bytes.toPercentEncoding("/!$&'()*+,;=:@[]");
    return QUrl::fromEncoded(QByteArrayLiteral("file:") + (bytes.startsWith('/') ? "//" : "") + encoded);
}

} // namespace

Seam<void(const QUrl&, OpenDone)> openUrl(&spawnOpener);

void openLocalPath(const QString& path, OpenDone done)
{
    // The save pass's paths carry doubled separators; the URL gets a clean one.
    openUrl(localFileUrl(tidyPath(path)), std::move(done));
}

void openExistingLocalPath(const QString& path, OpenDone done)
{
    struct stat status {};
    if (stat(pathBytes(path).constData(), &status) != 0) {
        done(OpenOutcome::Missing);
        return;
    }
    openLocalPath(path, std::move(done));
}

QString pathForMessage(const QString& path)
{
    return QDir::toNativeSeparators(tidyPath(path));
}

} // namespace platform
