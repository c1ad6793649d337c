#pragma once

// Makes a write past the process's file size limit fail as a full disk does.

namespace platform {

// Ignores SIGXFSZ for the whole process. Under a file size limit (ulimit -f)
// the system would otherwise kill the process at the first write past it,
// mid-pass, with no message and its scratch left behind; ignored, that write
// fails with EFBIG and is told like any other failed write. Call once at
// start, before any thread is made.
void failWritesPastFileSizeLimit();

} // namespace platform
