#pragma once

// What the worker thread runs: the repair pass of the window that started
// it. The window implements it, so the engine never reaches into the user
// interface.
class RepairPassHost {
public:
    // Runs one whole pass over the queued files, in the worker thread.
    virtual void repairCheckedFiles() = 0;

protected:
    ~RepairPassHost() = default;
};
