// The header rebuild and writer: the kept segments of one image, with
// built-in tables where they match, and the scan data with its invalid marker
// bytes cleared.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/DecodeCheck.h"
#include "state/GlobalState.h"
#include "tables/huffman/Hoffmann.h"
#include "engine/ImageStart.h"
#include "engine/MarkerCodes.h"
#include "engine/QuantizationShape.h"
#include "engine/ReadFailure.h"
#include "engine/ScratchFiles.h"
#include "tables/quantization/Quantization.h"
#include "engine/jpg_repair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>


namespace {

constexpr int64_t kPatchBlockSize = 64 * 1024;

// Which Huffman tables a rebuild writes where a built-in one matches: the
// file's own, or the built-in ones.
enum class HuffmanTables { FileOwn, BuiltIn };

// One DQT or DHT segment's built-in replacement, asked of the matchers once
// per image so that every candidate rebuild writes the same matches.
struct Replacement {
    std::vector<unsigned char> bytes; // a one-table frame gets its identifier when written
    bool dht = false;
    bool differs = false; // DHT: from the file's own segment
    // DQT: whether the segment is written from the built-in tables, which
    // happens when one of its tables is garbled.
    bool applies = false;
};

// Rebuilds one image into out: FF D8, the kept segments of the list from the
// start record on (built-in tables in place of matching DQT and DHT segments,
// as the Huffman choice allows), FF D9, then the invalid marker bytes of its scan
// data cleared.
class ImageWriter {
public:
    ImageWriter(FILE* in, FILE* out) : in_(in), out_(out) {}

    // Asks the matchers for every DQT and DHT segment from start on.
    void findReplacements(const SegmentRecord* start);
    platform::IoOutcome write(const SegmentRecord* start, HuffmanTables huffman);
    // Whether a built-in Huffman table would change the output.
    bool anyDhtDiffers() const;

private:
    // Bytes pos to pos + count of a segment, zero past the segment's size
    // and past the end of the input.
    void readSegment(int64_t segmentStart, int64_t segmentSize, int64_t pos, unsigned char* buffer, int count);
    void copySegment(int64_t segmentStart, int64_t size);
    bool isAdobeSegment(int64_t segmentStart, int64_t size);
    void put(const unsigned char* bytes, int64_t count);
    void findDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size);
    void findDht(const SegmentRecord& record, int64_t segmentStart, int64_t size);
    void writeDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size);
    void writeDht(const SegmentRecord& record, int64_t segmentStart, int64_t size, HuffmanTables huffman);
    void clearInvalidMarkers();
    // Keeps the reason of the first write that failed; the writer goes on
    // (the image is dropped whole), so only the first one matters.
    void noteFailure();

    FILE* in_;
    FILE* out_;
    int error_ = 0;
    std::map<const SegmentRecord*, Replacement> replacements_;
    int replacedDqt_ = 0;
    bool sosWritten_ = false;
    uint32_t sosScanId_ = 0;
};

void ImageWriter::findReplacements(const SegmentRecord* start)
{
    for (const SegmentRecord* record = start; record != nullptr; record = record->next) {
        if (record->marker[0] != 0xFF)
            continue;
        const int64_t segmentStart = record->offset - 2;
        if (record->marker[1] == markercode::DQT)
            findDqt(*record, segmentStart, int64_t(record->length) + 2);
        else if (record->marker[1] == markercode::DHT)
            findDht(*record, segmentStart, int64_t(record->length) + 2);
    }
}

bool ImageWriter::anyDhtDiffers() const
{
    return std::any_of(replacements_.begin(), replacements_.end(),
        [](const auto& entry) { return entry.second.dht && entry.second.differs; });
}

platform::IoOutcome ImageWriter::write(const SegmentRecord* start, HuffmanTables huffman)
{
    replacedDqt_ = 0;
    sosWritten_ = false;
    error_ = 0;
    static const unsigned char soi[2] = {0xFF, 0xD8};
    static const unsigned char eoi[2] = {0xFF, 0xD9};
    // The output only grows at its end from here on, so its position is its
    // end: no seek (which flushes the buffer) is needed to find it.
    if (fseeko(out_, 0, SEEK_END) != 0)
        noteFailure();
    put(soi, 2);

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
                globalState.outputSosOffset = ftello(out_);
                if (globalState.outputSosOffset < 0)
                    noteFailure();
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
            writeDht(*record, segmentStart, int64_t(record->length) + 2, huffman);
            break;
        case markercode::SOF0:
        case markercode::SOF1:
        case markercode::SOF2:
        case markercode::DRI:
            copySegment(segmentStart, int64_t(record->length) + 2);
            break;
        case markercode::APP14:
            // Adobe's segment says how the components are stored (RGB, YCbCr,
            // CMYK or YCCK): without it a decoder reads a CMYK photo's colours
            // as inverted.
            if (isAdobeSegment(segmentStart, int64_t(record->length) + 2))
                copySegment(segmentStart, int64_t(record->length) + 2);
            break;
        default:
            break; // SOI, EOI, other APPn, COM and every other marker are left out
        }
    }

    put(eoi, 2);
    if (sosWritten_)
        clearInvalidMarkers();
    if (fflush(out_) != 0 || ferror(out_) != 0)
        noteFailure();
    return error_ == 0 ? platform::IoOutcome::ok() : platform::IoOutcome::failed(error_);
}

void ImageWriter::noteFailure()
{
    if (error_ == 0)
        error_ = errno != 0 ? errno : EIO;
}

void ImageWriter::readSegment(int64_t segmentStart, int64_t segmentSize, int64_t pos, unsigned char* buffer, int count)
{
    std::memset(buffer, 0, size_t(count));
    if (pos < 0 || pos >= segmentSize)
        return;
    const int inside = int(std::min<int64_t>(count, segmentSize - pos));
    jpg_repair::ReadAt(in_, segmentStart + pos, buffer, inside);
}

bool ImageWriter::isAdobeSegment(int64_t segmentStart, int64_t size)
{
    // FF EE, length, "Adobe", version, two flag words and the transform.
    constexpr int kAdobeSegmentSize = 16;
    if (size != kAdobeSegmentSize)
        return false;
    unsigned char head[9];
    readSegment(segmentStart, size, 0, head, int(sizeof head));
    return std::memcmp(head + 4, "Adobe", 5) == 0;
}

void ImageWriter::copySegment(int64_t segmentStart, int64_t size)
{
    const off_t at = ftello(out_);
    if (at < 0 || !bytecopy::copyRange(in_, segmentStart, out_, int64_t(at), size).succeeded())
        noteFailure();
}

void ImageWriter::put(const unsigned char* bytes, int64_t count)
{
    if (fwrite(bytes, 1, size_t(count), out_) != size_t(count))
        noteFailure();
}

// The 8-bit tables of a DQT segment read from its marker on: table t's 64
// values begin at 5 + 65 t.
int tablesIn(int length)
{
    return (length - 2) / 65;
}

void ImageWriter::findDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size)
{
    GlobalState& g = globalState;
    const int length = record.length;
    if (length != 67 && length != 132 && length != 197)
        return; // 16-bit tables, other table counts: copied as they are
    g.dqtLength = length;
    // Three fingerprint slots: a fourth one-table segment is not matched.
    if (length == 67 && g.dqtTableIndex >= 3) {
        ++g.dqtTableIndex;
        return;
    }

    g.tableSearchFlag = 1;
    {
        Quantization chooser;
        chooser.MatchTables();
    }
    if (length == 67)
        ++g.dqtTableIndex;
    if (g.tableSearchFlag != 0)
        return;
    g.tableSearchFlag = 1;

    Replacement r;
    if (length == 132)
        r.bytes.assign(g.dqtOutput2, g.dqtOutput2 + sizeof g.dqtOutput2);
    else if (length == 197)
        r.bytes.assign(g.dqtOutput3, g.dqtOutput3 + sizeof g.dqtOutput3);
    else
        r.bytes.assign(g.dqtOutput1, g.dqtOutput1 + sizeof g.dqtOutput1);
    // The built-in tables matched on their leading values. Each garbled table
    // of the segment takes its built-in one; a smooth one is an encoder's
    // table, ours or another's, and stays as the file holds it.
    std::vector<unsigned char> own(r.bytes.size());
    readSegment(segmentStart, size, 0, own.data(), int(own.size()));
    for (int table = 0; table < tablesIn(length); ++table) {
        const int values = 5 + table * 65;
        if (quantizationshape::looksGarbled(own.data() + values)
            || quantizationshape::isBuiltInWithStrayValues(own.data() + values, r.bytes.data() + values))
            r.applies = true;
        else
            std::copy_n(own.begin() + values, 64, r.bytes.begin() + values);
    }
    if (!r.applies)
        return;
    replacements_[&record] = std::move(r);
}

void ImageWriter::writeDqt(const SegmentRecord& record, int64_t segmentStart, int64_t size)
{
    const auto found = replacements_.find(&record);
    if (found == replacements_.end() || !found->second.applies) {
        copySegment(segmentStart, size);
        return;
    }
    const std::vector<unsigned char>& builtIn = found->second.bytes;
    if (record.length != 67) {
        put(builtIn.data(), int64_t(builtIn.size()));
    } else if (replacedDqt_ < 3) {
        // The matched table under the file's own marker and length field and
        // its own identifier where that is a valid 8-bit one, else the next
        // identifier of this output.
        std::vector<unsigned char> frame = builtIn;
        readSegment(segmentStart, size, 0, frame.data(), 5);
        if (frame[4] > 3)
            frame[4] = static_cast<unsigned char>(replacedDqt_);
        put(frame.data(), int64_t(frame.size()));
    } else {
        // Identifiers 0 to 2 are used up; the file's own segment keeps the
        // table in the output rather than dropping it.
        copySegment(segmentStart, size);
        return;
    }
    ++replacedDqt_;
}

void ImageWriter::findDht(const SegmentRecord& record, int64_t segmentStart, int64_t size)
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
    if (builtInSize <= 0)
        return;
    Replacement r;
    r.dht = true;
    r.bytes.assign(g.dhtOutput, g.dhtOutput + builtInSize);
    std::vector<unsigned char> own(r.bytes.size());
    readSegment(segmentStart, size, 0, own.data(), int(own.size()));
    r.differs = own != r.bytes || size != builtInSize;
    replacements_[&record] = std::move(r);
}

void ImageWriter::writeDht(const SegmentRecord& record, int64_t segmentStart, int64_t size, HuffmanTables huffman)
{
    const auto found = replacements_.find(&record);
    // A built-in segment the same as the file's own is the file's own.
    if (found != replacements_.end() && (huffman == HuffmanTables::BuiltIn || !found->second.differs))
        put(found->second.bytes.data(), int64_t(found->second.bytes.size()));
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
    const off_t end = ftello(out_);
    if (end < 0) {
        noteFailure();
        return;
    }
    const int64_t eoiAt = int64_t(end) - 2;
    std::vector<unsigned char> block;
    int64_t blockStart = -1;
    int64_t blockUsed = 0; // bytes of the block to write back
    auto writeBack = [&] {
        if (blockStart < 0)
            return;
        if (fseeko(out_, off_t(blockStart), SEEK_SET) != 0
            || fwrite(block.data(), 1, size_t(blockUsed), out_) != size_t(blockUsed))
            noteFailure();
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
            if (fseeko(out_, off_t(blockStart), SEEK_SET) == 0) {
                blockUsed = int64_t(fread(block.data(), 1, block.size(), out_));
                if (blockUsed < int64_t(block.size()) && readfailure::check(out_))
                    noteFailure();
            } else {
                noteFailure(); // the seek flushes the bytes written before
            }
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

// Empties out for the next candidate rebuild. A file that cannot be emptied
// would take the next rebuild behind the first one.
platform::IoOutcome restart(FILE* out)
{
    return scratchfiles::truncate(out);
}

// Writes the image with the built-in tables that serve it: quantization
// tables where the file's own look damaged (above), Huffman tables only where
// the image then decodes with fewer warnings than with the file's own. A
// Huffman table matches on its head alone, so a sound table whose later
// symbols differ would otherwise be swapped for one that garbles the scan.
platform::IoOutcome writeBestTables(FILE* in, FILE* out, const SegmentRecord* start)
{
    ImageWriter writer(in, out);
    writer.findReplacements(start);
    if (writer.anyDhtDiffers()) {
        platform::IoOutcome trial = writer.write(start, HuffmanTables::FileOwn);
        if (!trial.succeeded())
            return trial;
        const decodecheck::Warnings own = decodecheck::decodeWarnings(out);
        if (!own.io.succeeded())
            return own.io;
        if (trial = restart(out); !trial.succeeded())
            return trial;
        if (trial = writer.write(start, HuffmanTables::BuiltIn); !trial.succeeded())
            return trial;
        const decodecheck::Warnings builtIn = decodecheck::decodeWarnings(out);
        if (!builtIn.io.succeeded())
            return builtIn.io;
        if (builtIn.count >= 0 && (own.count < 0 || builtIn.count < own.count))
            return platform::IoOutcome::ok();
        if (trial = restart(out); !trial.succeeded())
            return trial;
    }
    return writer.write(start, HuffmanTables::FileOwn);
}

} // namespace

platform::IoOutcome SaveFile::WriteRepaired(FILE* out, int imageIndex)
{
    bytecopy::InputFile in(inputPath());
    if (!in || out == nullptr)
        return platform::IoOutcome::ok();
    return writeBestTables(in.get(), out, imagestart::startRecord(globalState.segmentHead, imageIndex));
}

platform::IoOutcome SaveFile::WriteRepairedStream(FILE* out)
{
    bytecopy::InputFile in(inputPath());
    if (!in || out == nullptr)
        return platform::IoOutcome::ok();
    return writeBestTables(in.get(), out, globalState.streamSegmentHead);
}
