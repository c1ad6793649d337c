// Overwrites an open file in place with one byte value.

#include "platform/FileFill.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

IoOutcome fillFile(QFile& file, char fill)
{
    // Blocks of 1 MiB: a photo of many megabytes is wiped at disk speed
    // without holding it in memory.
    constexpr qint64 kBlock = qint64(1) << 20;
    const qint64 size = file.size();
    if (size <= 0)
        return IoOutcome::ok();
    errno = 0;
    if (!file.seek(0))
        return IoOutcome::failedNow();
    const std::vector<char> block(size_t(std::min(size, kBlock)), fill);
    for (qint64 written = 0; written < size;) {
        const qint64 piece = std::min(size - written, qint64(block.size()));
        errno = 0;
        if (file.write(block.data(), piece) != piece)
            return IoOutcome::failedNow();
        written += piece;
    }
    errno = 0;
    return file.flush() ? IoOutcome::ok() : IoOutcome::failedNow();
}

} // namespace platform
