#pragma once

// Whether one read, write or other file step of this program's own helpers
// worked, or the system's reason why not (put into words by
// platform::failureReason). A result nobody looks at would let a cut-off
// image or a lost file pass for a good one, so it cannot be dropped silently.

#include <cerrno>
#include <cstdio>

namespace platform {

struct [[nodiscard]] IoOutcome {
    // The errno of the call that failed; 0 when the step worked.
    int error = 0;

    bool succeeded() const { return error == 0; }

    static IoOutcome ok() { return {}; }
    // A call that failed without saying why counts as an I/O error.
    static IoOutcome failed(int error) { return {error != 0 ? error : EIO}; }
    // The failure the last system call reported.
    static IoOutcome failedNow() { return failed(errno); }
};

// A stream that one of the program's helpers opened, the caller's to close;
// null, with the reason, when none could be.
struct [[nodiscard]] OpenedStream {
    FILE* file = nullptr;
    IoOutcome io;
};

} // namespace platform
