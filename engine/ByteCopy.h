#pragma once

#include "platform/IoOutcome.h"

#include <QString>

#include <cstdint>
#include <cstdio>

namespace bytecopy {

// Copies up to length bytes of in, from inOffset, into out from outOffset,
// through one fixed buffer: first length mod the piece size, then whole
// pieces, so no file is ever held in memory. The copy ends early where in
// ends. A length of 0 or less copies nothing. Failed when a read of in
// failed (readfailure notes it) or out refused a write.
platform::IoOutcome copyRange(FILE* in, int64_t inOffset, FILE* out, int64_t outOffset, int64_t length);

// The file at path opened for reading: one of the passes' scratch files
// (which may be held in memory) or the regular file on disk
// (platform::openRegularFile). Null when it cannot be opened, which
// readfailure notes.
FILE* openForReading(const QString& path);

// A file opened with openForReading and closed when it goes out of scope;
// get() is null when it could not be opened.
class InputFile {
public:
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    FILE* get() const { return file_; }
    explicit operator bool() const { return file_ != nullptr; }

private:
    FILE* file_ = nullptr;
};

} // namespace bytecopy
