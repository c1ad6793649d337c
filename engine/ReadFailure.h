#pragma once

// Tells a read that failed from the end of a file. A source on a failing
// card reads short with EIO: taken for its end, it would be rebuilt into a
// cut image that may still decode. The first failed open or read of a source
// or of its scratch files is kept in the run-state record (sourceRead); the
// drivers then keep nothing of the source.

#include <cstdio>

namespace readfailure {

// Notes a failed open or read with its errno (EIO when the call gave none).
void note(int error);

// After a read of file came back short: notes the stream's error, if it has
// one. True when the read failed; false at the end of the file.
bool check(FILE* file);

// A read of the current source or its scratch files failed.
bool seen();

} // namespace readfailure
