#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/state/GlobalState.h"
#include "tables/huffman/Hoffmann.h"
#include "engine/ImageStart.h"
#include "engine/MarkerCodes.h"
#include "tables/quantization/Quantization.h"
#include "engine/jpg_repair.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kPatchBlockSize = 64 * 1024;

// Rebuilds one image into out: FF D8, the kept segments of the list from the
// start record on (built-in tables in place of matching DQT and DHT segments),
// FF D9, then the invalid marker bytes of its scan data cleared.
class ImageWriter {
public:
    ImageWriter(FILE* in, FILE* out) : in_(in), out_(out) {}

    void write(const SegmentRecord* start);

private:
    // Bytes pos to pos + count of a segment, zero past the segment's size
    // and past the end of the input.
    void readSegment(int64_t segmentStart, int64_t segmentSize, int64_t pos, unsigned char* buffer, int count);
    void copySegment(int64_t segmentStart, int64_t size);
    void writeDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size);
    void writeDht(const SegmentRecord& record, int64_t segmentStart, int64_t size);
    void clearInvalidMarkers();

    FILE* in_;
    FILE* out_;
    int replacedDqt_ = 0;
    bool sosWritten_ = false;
    uint32_t sosScanId_ = 0;
};

void ImageWriter::write(const SegmentRecord* start)
{
    static const unsigned char soi[2] = {0xFF, 0xD8};
    static const unsigned char eoi[2] = {0xFF, 0xD9};
    bytecopy::append(out_, soi, 2);

    for (const SegmentRecord* record = start; record != nullptr; record = record->next) {
        if (record->marker[0] != 0xFF)
            continue;
        const unsigned char code = record->marker[1];
        const int64_t segmentStart = record->offset - 2;
        switch (code) {
        case markercode::SOS: {
            // The scan data runs up to the EOI marker behind it, or, without
            // one, to two bytes before the end of the input.
            const int64_t end = imagestart::is(record->next, markercode::EOI) ? record->next->offset : globalState.fileSize;
            const int64_t size = end - record->offset;
            if (size <= 0)
                break;
            if (!sosWritten_) {
                globalState.outputSosOffset = bytecopy::endOf(out_);
                sosWritten_ = true;
                sosScanId_ = record->scanId;
            }
            copySegment(segmentStart, size);
            break;
        }
        case markercode::DQT:
            writeDqt(*record, segmentStart, int64_t(record->length) + 2);
            break;
        case markercode::DHT:
            writeDht(*record, segmentStart, int64_t(record->length) + 2);
            break;
        case markercode::SOF0:
        case markercode::SOF1:
        case markercode::SOF2:
        case markercode::DRI:
            copySegment(segmentStart, int64_t(record->length) + 2);
            break;
        default:
            break; // SOI, EOI, APPn, COM and every other marker are left out
        }
    }

    bytecopy::append(out_, eoi, 2);
    if (sosWritten_)
        clearInvalidMarkers();
    fflush(out_);
}

void ImageWriter::readSegment(int64_t segmentStart, int64_t segmentSize, int64_t pos, unsigned char* buffer, int count)
{
    std::memset(buffer, 0, size_t(count));
    if (pos < 0 || pos >= segmentSize)
        return;
    const int inside = int(std::min<int64_t>(count, segmentSize - pos));
    jpg_repair::ReadAt(in_, segmentStart + pos, buffer, inside);
}

void ImageWriter::copySegment(int64_t segmentStart, int64_t size)
{
    bytecopy::copyRange(in_, segmentStart, out_, bytecopy::endOf(out_), size);
}

void ImageWriter::writeDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size)
{
    GlobalState& g = globalState;
    const int length = record.length;
    if (length != 67 && length != 132 && length != 197) {
        copySegment(segmentStart, size); // 16-bit tables, other table counts
        return;
    }
    g.dqtLength = length;
    // Three fingerprint slots: a fourth one-table segment is not matched.
    if (length == 67 && g.dqtTableIndex >= 3) {
        ++g.dqtTableIndex;
        copySegment(segmentStart, size);
        return;
    }

    g.tableSearchFlag = 1;
    {
        Quantization chooser;
        chooser.MatchTables();
    }
    if (length == 67)
        ++g.dqtTableIndex;
    if (g.tableSearchFlag != 0) {
        copySegment(segmentStart, size);
        return;
    }
    g.tableSearchFlag = 1;

    if (length == 132) {
        bytecopy::append(out_, g.dqtOutput2, sizeof g.dqtOutput2);
    } else if (length == 197) {
        bytecopy::append(out_, g.dqtOutput3, sizeof g.dqtOutput3);
    } else if (replacedDqt_ < 3) {
        // The matched table under the file's own marker and length field,
        // with the next table identifier of this output.
        unsigned char frame[sizeof g.dqtOutput1];
        std::memcpy(frame, g.dqtOutput1, sizeof frame);
        readSegment(segmentStart, size, 0, frame, 4);
        frame[4] = static_cast<unsigned char>(replacedDqt_);
        bytecopy::append(out_, frame, sizeof frame);
    } else {
        // Identifiers 0 to 2 are used up; the file's own segment keeps the
        // table in the output rather than dropping it.
        copySegment(segmentStart, size);
        return;
    }
    ++replacedDqt_;
}

void ImageWriter::writeDht(const SegmentRecord& record, int64_t segmentStart, int64_t size)
{
    GlobalState& g = globalState;
    // Positions from the segment's FF: length at 2 and 3, the first table's
    // class and identifier at 4, its 16 code-length counts at 5 to 20.
    unsigned char head[32];
    readSegment(segmentStart, size, 0, head, 29);

    if (g.dhtSegmentCount == 1) {
        // All four tables in this segment: the keys of the second to fourth.
        int offset = 21;
        for (int i = 5; i <= 20; ++i)
            offset += head[i];
        for (int k = 0; k < 3; ++k) {
            g.huffmanKeyOffsets[k] = offset;
            readSegment(segmentStart, size, offset, g.huffmanKeys[k], 17);
            offset += 17;
            for (int i = 1; i <= 16; ++i)
                offset += g.huffmanKeys[k][i];
        }
    }

    const int length = record.length;
    const int headSize = length >= 27 ? 29 : (length >= 25 ? length + 2 : 21);
    std::memset(head + headSize, 0, sizeof head - size_t(headSize));
    {
        Hoffmann matcher;
        matcher.MatchTables(head, record.length);
    }
    const int builtInSize = std::min<int>(g.dhtOutputSize, int(sizeof g.dhtOutput));
    if (builtInSize > 0)
        bytecopy::append(out_, g.dhtOutput, builtInSize);
    else
        copySegment(segmentStart, size);
}

// Only the nodes of the scan that found this output's scan data belong to it;
// the list may also hold the nodes of other images scanned before.
//
// A damaged scan can list hundreds of thousands of bytes, and a seek and a
// one-byte write for each would flush the output every time. A scan lists its
// bytes in file order, so they are cleared one block of the output at a time:
// the block is read, its listed bytes set to 0, and it is written back. A
// position past the end of the output extends it, the bytes between being 0.
void ImageWriter::clearInvalidMarkers()
{
    // A scan cut off right behind an invalid pair lists it where this output
    // has its closing FF D9 (the copy stops two bytes before the input's
    // end); zeroing it would break the marker the writer just appended.
    const int64_t eoiAt = bytecopy::endOf(out_) - 2;
    std::vector<unsigned char> block;
    int64_t blockStart = -1;
    int64_t blockUsed = 0; // bytes of the block to write back
    auto writeBack = [&] {
        if (blockStart >= 0 && fseeko(out_, off_t(blockStart), SEEK_SET) == 0)
            fwrite(block.data(), 1, size_t(blockUsed), out_);
    };
    for (const BadMarkerNode* node = globalState.badMarkerHead; node != nullptr; node = node->next) {
        if (node->scanId != sosScanId_)
            continue;
        const int64_t position = globalState.outputSosOffset + node->offset;
        if (position < 0 || position == eoiAt || position == eoiAt + 1)
            continue;
        if (blockStart < 0 || position < blockStart || position >= blockStart + kPatchBlockSize) {
            writeBack();
            blockStart = position - position % kPatchBlockSize;
            block.assign(size_t(kPatchBlockSize), 0);
            blockUsed = 0;
            if (fseeko(out_, off_t(blockStart), SEEK_SET) == 0)
                blockUsed = int64_t(fread(block.data(), 1, block.size(), out_));
        }
        block[size_t(position - blockStart)] = 0;
        blockUsed = std::max(blockUsed, position - blockStart + 1);
    }
    writeBack();
}

QString inputPath()
{
    return globalState.thumbnailPass == 1 ? globalState.tempFilePath : globalState.sourcePath;
}

} // namespace

void SaveFile::WriteRepaired(FILE* out, int imageIndex)
{
    bytecopy::InputFile in(inputPath());
    if (!in || out == nullptr)
        return;
    ImageWriter(in.get(), out).write(imagestart::startRecord(globalState.segmentHead, imageIndex));
}

void SaveFile::WriteRepairedStream(FILE* out)
{
    bytecopy::InputFile in(inputPath());
    if (!in || out == nullptr)
        return;
    ImageWriter(in.get(), out).write(globalState.streamSegmentHead);
}
