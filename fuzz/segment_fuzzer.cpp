// Fuzz target: the input as the bytes of one marker segment and whatever
// follows it in the file, driven straight through the recorder's stream
// search, the thumbnail and stream extraction, and the DHT and DQT table
// matchers, as the header rebuild calls them.

#include "devsupport/OwnTempFolder.h"
#include "engine/SaveFile.h"
#include "engine/ScratchFiles.h"
#include "engine/jpg_repair.h"
#include "state/GlobalState.h"
#include "state/SegmentRecord.h"
#include "engine/RunState.h"
#include "tables/huffman/Hoffmann.h"
#include "tables/quantization/Quantization.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "segment_fuzzer: %s\n", what);
    std::abort();
}

int64_t sizeOf(FILE* file)
{
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    return std::ftell(file);
}

// What the header rebuild hands the DHT matcher: 29 bytes for a length of 27
// or more, the whole segment for 25 and 26, 21 bytes otherwise. Exactly that
// many are allocated, so a read past them is caught.
void matchDht(const uint8_t* data, size_t size, uint16_t length)
{
    const size_t given = length >= 27 ? 29 : (length == 25 || length == 26) ? length + 2u : 21;
    std::unique_ptr<unsigned char[]> head(new unsigned char[given]());
    std::memcpy(head.get(), data, std::min(size, given));
    Hoffmann().MatchTables(head.get(), length);
    if (globalState.dhtOutputSize < 0 || globalState.dhtOutputSize > int(sizeof globalState.dhtOutput))
        broken("DHT output size out of range");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fuzzing processes run side by side: each keeps to its own folder.
    if (devsupport::ownTempFolder().isEmpty())
        broken("cannot make its own temporary folder");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GlobalState& g = globalState;
    runstate::reset(runstate::Pass::Running);
    static const QString source = devsupport::ownTempFolder() + "/segment.jpg";
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            broken("cannot write the input");
    }
    g.sourcePath = source;
    // The stream extraction takes the current file over for its rescan, so
    // this handle is kept here to be closed.
    FILE* input = std::fopen(source.toUtf8().constData(), "rb");
    if (input == nullptr)
        broken("cannot open the input");
    g.currentFile = input;
    g.fileSize = g.savedFileSize = int64_t(size);

    // The recorder, as a scanner calls it for a marker at offset 0.
    unsigned char block[71] = {};
    std::memcpy(block, data, std::min(size, sizeof block));
    jpg_repair recorder;
    recorder.BeginScan();
    recorder.RecordSegment(g.segmentHead, g.segmentTail, block, 0);
    for (const SegmentRecord* r = g.segmentHead; r != nullptr; r = r->next)
        for (size_t k = 0; k < r->streamStart.size(); ++k)
            if (r->startAt(int(k)) < 0 || r->lengthAt(int(k)) < 0
                || r->startAt(int(k)) + r->lengthAt(int(k)) > int64_t(size))
                broken("a listed stream lies outside the file");

    // Extractions of whatever the search listed.
    SaveFile saver;
    saver.app1Thumbnails = saver.app2Thumbnails = saver.app13Thumbnails = saver.streamThumbnails = 1;
    const QString extraction = devsupport::ownTempFolder() + "/extracted.jpg";
    for (int pass = 0; pass < 2; ++pass) {
        FILE* out = scratchfiles::rewrite(extraction).file;
        if (out == nullptr)
            broken("cannot create the extraction file");
        if (pass == 0)
            (void)saver.ExtractThumbnail(out, 0);
        else
            (void)saver.ExtractEmbeddedStream(out, 0);
        if (sizeOf(out) > int64_t(size))
            broken("extraction larger than its source");
        std::fclose(out);
    }
    scratchfiles::discard(extraction);

    // The table matchers, with the fingerprints the recorder took.
    const uint16_t length = size >= 4 ? uint16_t(data[2] << 8 | data[3]) : 0;
    matchDht(data, size, length);
    g.dqtLength = length;
    g.dqtTableIndex = int(size % 4);
    Quantization().MatchTables();
    if (g.tableSearchFlag != 0 && g.tableSearchFlag != 1)
        broken("table search flag neither 0 nor 1");

    if (g.currentFile == input)
        g.currentFile = nullptr;
    std::fclose(input);
    runstate::idle();
    if (g.segmentHead != nullptr || g.badMarkerHead != nullptr || g.streamSegmentHead != nullptr)
        broken("engine lists left behind");
    return 0;
}
