#include "engine/QRepairThread.h"

#include "engine/state/GlobalState.h"

#include <QMutexLocker>

QRepairThread::QRepairThread(QObject* parent)
    : QThread(parent)
{
}

QRepairThread::~QRepairThread()
{
    condition.wakeOne();
    wait();
}

void QRepairThread::StartRepair()
{
    QMutexLocker lock(&mutex);
    if (!isRunning())
        start(QThread::LowPriority);
    else
        condition.wakeOne(); // run() never waits on it: a start during a pass starts nothing
}

void QRepairThread::run()
{
    mutex.lock();
    if (dialog != nullptr)
        dialog->repairCheckedFiles();
    const bool stopped = globalState.stopRequested == 1;
    mutex.unlock();
    // After a stop the window has already restored its page itself.
    if (!stopped)
        emit ProcessCompleted();
}
