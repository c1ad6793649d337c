// The worker thread that runs one repair pass per start.

#include "engine/QRepairThread.h"

#include "state/GlobalState.h"

#include <QMutexLocker>

QRepairThread::QRepairThread(QObject* parent)
    : QThread(parent)
{
}

QRepairThread::~QRepairThread()
{
    wait();
}

void QRepairThread::StartRepair()
{
    QMutexLocker lock(&mutex);
    if (!isRunning())
        start(QThread::LowPriority);
}

void QRepairThread::run()
{
    QMutexLocker lock(&mutex);
    if (dialog != nullptr)
        dialog->repairCheckedFiles();
    // After a stop the window has already restored its page itself.
    if (globalState.stopRequested != 1)
        emit ProcessCompleted();
}
