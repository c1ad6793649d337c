// Reads a byte stream through one block-sized buffer that grows with the reads.

#include "engine/BlockReader.h"

#include "engine/ReadFailure.h"
#include "engine/StreamSize.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

BlockReader::BlockReader(FILE* file) : file_(file), size_(streamsize::ofInput(file).value_or(0)) {}

bool BlockReader::load(int64_t pos)
{
    if (pos < 0 || pos >= size_)
        return false;
    const int64_t block = nextBlockSize_;
    nextBlockSize_ = std::min(block * 2, kBlockSize);
    // Starting on a first-block boundary keeps the bytes just before pos at
    // hand, and pos itself inside the block whatever its size.
    start_ = pos - pos % kFirstBlockSize;
    length_ = 0;
    const int64_t wanted = std::min(block, size_ - start_);
    if (capacity_ < wanted) {
        buffer_.reset(new unsigned char[size_t(wanted)]);
        capacity_ = wanted;
    }
    if (fseeko(file_, off_t(start_), SEEK_SET) != 0) {
        readfailure::note(errno);
        return false;
    }
    length_ = int64_t(fread(buffer_.get(), 1, size_t(wanted), file_));
    // A failed read is never a shorter file: what it brought is dropped,
    // and the failure stays for the drivers to see.
    if (length_ < wanted && readfailure::check(file_))
        length_ = 0;
    return pos < start_ + length_;
}

unsigned char BlockReader::atSlow(int64_t pos)
{
    return load(pos) ? buffer_[size_t(pos - start_)] : 0;
}

void BlockReader::read(int64_t pos, unsigned char* out, int length)
{
    for (int i = 0; i < length;) {
        const int64_t p = pos + i;
        if (!holds(p) && !load(p)) {
            out[i++] = 0;
            continue;
        }
        const int n = int(std::min<int64_t>(length - i, start_ + length_ - p));
        std::memcpy(out + i, buffer_.get() + (p - start_), size_t(n));
        i += n;
    }
}

int64_t BlockReader::findFF(int64_t from, int64_t to)
{
    from = std::max<int64_t>(from, 0);
    to = std::min(to, size_);
    while (from < to) {
        if (!holds(from) && !load(from))
            return -1;
        const int64_t stop = std::min(to, start_ + length_);
        const unsigned char* base = buffer_.get() + (from - start_);
        const void* hit = std::memchr(base, 0xFF, size_t(stop - from));
        if (hit != nullptr)
            return from + (static_cast<const unsigned char*>(hit) - base);
        from = stop;
    }
    return -1;
}
