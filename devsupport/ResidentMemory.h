// The process's own resident memory, read from /proc while it runs, and the
// highest it reached over a stretch of the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <functional>

namespace devsupport {

// Resident bytes now (VmRSS), or -1 when /proc cannot tell.
inline qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Runs the event loop until done() or timeoutMs, reading the resident size
// every few milliseconds; the highest reading.
inline qint64 peakResidentWhile(const std::function<bool()>& done, int timeoutMs)
{
    qint64 peak = residentBytes();
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
        peak = std::max(peak, residentBytes());
    }
    return peak;
}

} // namespace devsupport
