#pragma once

// Whether one write step of a repair reached its file: written, or failed
// with the system's reason. A result nobody looks at would let a cut-off
// image pass for a repaired one, so it cannot be dropped silently.

#include <cerrno>

struct [[nodiscard]] WriteOutcome {
    // The errno of the call that failed; 0 when every byte was written.
    int error = 0;

    bool written() const { return error == 0; }

    static WriteOutcome ok() { return {}; }
    // A call that failed without saying why counts as an I/O error.
    static WriteOutcome failed(int error) { return {error != 0 ? error : EIO}; }
    // The failure the last system call reported.
    static WriteOutcome failedNow() { return failed(errno); }
};
