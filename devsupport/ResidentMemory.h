// The process's own resident memory, read from /proc while it runs, and the
// highest it reached over a stretch of the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace devsupport {

// Resident bytes now, or 0 when /proc cannot tell.
inline qint64 residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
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
