// Copies and appends bytes between files through one fixed buffer, never a whole file in memory.

#include "engine/ByteCopy.h"

#include "engine/ReadFailure.h"
#include "engine/ScratchFiles.h"
#include "platform/RegularFile.h"

#include <cerrno>

#include <array>

namespace bytecopy {
namespace {

// Larger than the traditional 1024-byte piece to cut the number of calls on
// multi-megabyte scan data; the bytes written are the same.
constexpr int64_t kPieceSize = 64 * 1024;

// A seek flushes a written stream's buffer and drops a read stream's: one or
// two system calls, so none where the stream already stands there.
bool seekTo(FILE* file, int64_t offset)
{
    return ftello(file) == off_t(offset) || fseeko(file, off_t(offset), SEEK_SET) == 0;
}

} // namespace

platform::IoOutcome copyRange(FILE* in, int64_t inOffset, FILE* out, int64_t outOffset, int64_t length)
{
    if (in == nullptr || out == nullptr || length <= 0 || inOffset < 0 || outOffset < 0)
        return platform::IoOutcome::ok();
    if (!seekTo(in, inOffset)) {
        readfailure::note(errno);
        return platform::IoOutcome::failedNow();
    }
    // Seeking a written stream flushes what it holds: that write may fail.
    if (!seekTo(out, outOffset))
        return platform::IoOutcome::failedNow();

    std::array<unsigned char, kPieceSize> buffer;
    int64_t written = 0;
    int64_t piece = length % kPieceSize;
    if (piece == 0)
        piece = kPieceSize;
    while (written < length) {
        const size_t got = fread(buffer.data(), 1, size_t(piece), in);
        if (got < size_t(piece) && readfailure::check(in))
            return platform::IoOutcome::failedNow();
        if (fwrite(buffer.data(), 1, got, out) != got)
            return platform::IoOutcome::failedNow();
        written += int64_t(got);
        if (got != size_t(piece))
            break; // the input ended
        piece = kPieceSize;
    }
    return platform::IoOutcome::ok();
}

FILE* openForReading(const QString& path)
{
    // No path names no file, which is the reason a caller reports; it is
    // no failed read of a source.
    if (path.isEmpty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (FILE* scratch = scratchfiles::openForReading(path))
        return scratch;
    // The source is opened again for each of its images: it may have been
    // replaced meanwhile, by a named pipe too.
    const platform::OpenedStream opened = platform::openRegularFile(path);
    if (opened.file == nullptr)
        readfailure::note(opened.io.error);
    return opened.file;
}

InputFile::InputFile(const QString& path) : file_(openForReading(path)) {}

InputFile::~InputFile()
{
    if (file_ != nullptr)
        fclose(file_);
}

} // namespace bytecopy
