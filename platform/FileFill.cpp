// Overwrites an open file in place with one byte value.

#include "platform/FileFill.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace platform {

void fillFile(QFile& file, char fill)
{
    // Blocks of 1 MiB: a photo of many megabytes is wiped at disk speed
    // without holding it in memory.
    constexpr qint64 kBlock = qint64(1) << 20;
    const qint64 size = file.size();
    if (size <= 0 || !file.seek(0))
        return;
    const std::vector<char> block(size_t(std::min(size, kBlock)), fill);
    for (qint64 written = 0; written < size;) {
        const qint64 piece = std::min(size - written, qint64(block.size()));
        if (file.write(block.data(), piece) != piece)
            break;
        written += piece;
    }
    file.flush();
}

} // namespace platform
