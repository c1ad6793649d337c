#pragma once

// The worker thread: one repair pass per start, at low priority, so the
// window stays responsive while the engine works.

#include <QMutex>
#include <QThread>

#include "engine/RepairPassHost.h"

class QRepairThread : public QThread {
    Q_OBJECT
public:
    explicit QRepairThread(QObject* parent = nullptr);
    // Waits, without a time limit, until a running pass has ended.
    ~QRepairThread() override;

    // GUI thread: starts one pass. While a stopped pass is still ending this
    // waits for it to return.
    void StartRepair();

    // Set by the window before every start; run() calls its pass.
    RepairPassHost* dialog = nullptr;
    // Held by run() for the whole pass and by StartRepair() for its own.
    QMutex mutex;

signals:
    // A pass ended without a stop request.
    void ProcessCompleted();

protected:
    void run() override;
};
