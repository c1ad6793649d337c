#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// Reads a byte stream through one block-sized buffer, so the walks can look
// at every position without a seek and a read per byte. Bytes outside the
// file read as 0, as with jpg_repair::ReadAt: 00 never forms a marker. So do
// the bytes of a read that failed, which is noted (readfailure) for the
// drivers, who then keep nothing of the source.
//
// Every refill seeks first, so other readers of the same FILE* (the
// recorder, ReadAt) may move the stream position freely in between.
class BlockReader {
public:
    static constexpr int64_t kBlockSize = int64_t(1) << 18;
    // The first read is this small and each further one twice the last, up
    // to kBlockSize: a glance at a few bytes of a large file (one recorder
    // call, one short stream) reads and holds a few kilobytes, while a walk
    // over the whole file soon reads in full blocks.
    static constexpr int64_t kFirstBlockSize = int64_t(1) << 12;

    explicit BlockReader(FILE* file);

    FILE* file() const { return file_; }
    // Size of the stream itself, which may differ from the size a walk was
    // told to stop at.
    int64_t size() const { return size_; }

    unsigned char at(int64_t pos)
    {
        if (holds(pos))
            return buffer_[size_t(pos - start_)];
        return atSlow(pos);
    }
    // The big-endian 16-bit value at pos and pos + 1.
    unsigned u16(int64_t pos) { return unsigned(at(pos)) << 8 | at(pos + 1); }
    // Copies length bytes at pos into out; bytes outside the file are 0.
    void read(int64_t pos, unsigned char* out, int length);
    // First position in [from, to) holding an FF byte, or -1.
    int64_t findFF(int64_t from, int64_t to);

private:
    // pos lies in the block now loaded.
    bool holds(int64_t pos) const { return pos >= start_ && pos < start_ + length_; }
    unsigned char atSlow(int64_t pos);
    // Loads the block holding pos; false when pos lies outside the file.
    bool load(int64_t pos);

    FILE* file_;
    int64_t size_ = 0;
    std::unique_ptr<unsigned char[]> buffer_; // never zero-filled: only read bytes are used
    int64_t capacity_ = 0;
    int64_t nextBlockSize_ = kFirstBlockSize;
    int64_t start_ = 0;
    int64_t length_ = 0;
};
