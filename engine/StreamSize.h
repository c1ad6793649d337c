#pragma once

// The size of an open stream, the one way every reader and the decode check
// measure a file.

#include <cstdint>
#include <cstdio>
#include <optional>

namespace streamsize {

// The size of file, which is left where it stood. A stream open only for
// reading on a regular file is asked of the system, which leaves its buffer
// as it is: readers made one after another on one file (one per embedded
// stream) then find the bytes they share still in it. Any other stream (a
// scratch file held in memory, one being written, whose buffered bytes go
// out first) is measured by seeking to its end and back. Empty when a seek
// failed (errno says why), which is never an empty file.
[[nodiscard]] std::optional<int64_t> of(FILE* file);

// The size of a stream about to be read. One that cannot be had is a failed
// read of it, never an empty file: readfailure notes it, and it is empty.
// No stream at all (its open failed, and said so) has nothing to read: 0.
[[nodiscard]] std::optional<int64_t> ofInput(FILE* file);

} // namespace streamsize
