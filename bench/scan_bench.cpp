// Times jpg_repair::ScanSourceFile on large inputs made at run time and
// compares it with one in-process libjpeg-turbo decode:
//   (a) a 24-megapixel photo-like JPEG (gradient plus noise);
//   (b) a valid header followed by 256 MiB of random scan data without any
//       FF D9, so the scan-data walk examines every byte and lists every
//       invalid pair (about 0.8 million), then a final EOI;
//   (c) the same with plain random data: its first FF D9 ends the scan data
//       early and every FF D8 behind it is recorded as an appended image.
// Prints MB/s and the memory the scan adds to the process (peak resident
// size above the level just before the scan). Temporary files are removed.

#include "state/GlobalState.h"
#include "engine/CurrentFileScan.h"
#include "engine/RunState.h"
#include "engine/SourceSteps.h"
#include "engine/jpg_repair.h"
#include "devsupport/ResidentMemory.h"

#include <turbojpeg.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Every timing is the best of this many runs and every memory figure the largest over them, so one
// slow or noisy run does not decide a result.
constexpr int kRuns = 3;

using devsupport::residentBytes;

// Samples the resident size every millisecond while it lives.
class PeakSampler {
public:
    // Members start in declaration order, so done_ and peak_ exist before the thread does. The
    // peak starts at the level seen at construction, so a run that only shrinks reports that
    // level.
    PeakSampler() : peak_(residentBytes()), thread_([this] {
        while (!done_.load()) {
            note();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }) {}
    ~PeakSampler() { stop(); }
    // The exchange lets stop run any number of times (once by hand, again from the destructor)
    // while joining only once. The sample after the join catches growth since the thread's last
    // tick.
    int64_t stop()
    {
        if (!done_.exchange(true))
            thread_.join();
        note();
        return peak_.load();
    }

private:
    // On failure compare_exchange_weak reloads seen with the current peak, so the loop ends once
    // now is no longer larger. Samples from both threads can only ever raise the peak.
    void note()
    {
        const int64_t now = residentBytes();
        int64_t seen = peak_.load();
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
    }
    std::atomic<bool> done_{false};
    std::atomic<int64_t> peak_;
    std::thread thread_;
};

// Xorshift step. A state of zero stays zero for ever, so both callers seed it with nonzero values.
uint64_t nextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

struct ScanFigures {
    double seconds = 0; // best of kRuns
    int64_t addedBytes = 0; // largest over the runs
    int64_t records = 0;
    int64_t badMarkers = 0;
};

ScanFigures timeScan(const std::string& path)
{
    ScanFigures figures;
    figures.seconds = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        // Hands freed heap back to the system before each run, so memory left over from the
        // previous run does not skew the before level.
        malloc_trim(0);
        GlobalState& g = globalState;
        runstate::reset(runstate::Pass::Running);
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr) {
            std::perror(path.c_str());
            std::exit(1);
        }
        // Taken before the sampler exists, so the sampler thread's own stack and start-up count
        // toward the added memory.
        const int64_t before = residentBytes();
        PeakSampler sampler;
        const auto start = Clock::now();
        {
            // The scanner lives in its own block so that its destruction falls inside the timed
            // span.
            jpg_repair scanner;
            currentfile::scan(scanner, file, QString::fromStdString(path), &jpg_repair::ScanSourceFile);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const int64_t peak = sampler.stop();
        figures.seconds = std::min(figures.seconds, seconds);
        figures.addedBytes = std::max(figures.addedBytes, peak - before);
        // Counts are reset each run, so the figures reported are those of the last run.
        figures.records = 0;
        // The lists must be counted here, before endSource frees them.
        for (SegmentRecord* r = g.segmentHead; r != nullptr; r = r->next)
            ++figures.records;
        figures.badMarkers = 0;
        for (BadMarkerNode* n = g.badMarkerHead; n != nullptr; n = n->next)
            ++figures.badMarkers;
        sourcesteps::endSource(); // frees the lists
    }
    return figures;
}

void writeOrDie(FILE* f, const void* data, size_t size)
{
    if (fwrite(data, 1, size, f) != size) {
        std::perror("write");
        std::exit(1);
    }
}

// SOI, one DQT, a three-component SOF0, one DHT and an SOS header.
std::vector<unsigned char> validHeader()
{
    // The DQT length 0x0043 is 67: two length bytes, one table byte and the 64 entries inserted
    // next.
    std::vector<unsigned char> h = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    h.insert(h.end(), 64, 1);
    const unsigned char frame[] = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x0F, 0xA0, 0x17, 0x70, 0x03,
        0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    h.insert(h.end(), std::begin(frame), std::end(frame));
    const unsigned char dht[] = {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    h.insert(h.end(), std::begin(dht), std::end(dht));
    const unsigned char sos[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
    h.insert(h.end(), std::begin(sos), std::end(sos));
    return h;
}

// Whether the random data may hold FF D9 pairs of its own.
enum class EndMarkers { Kept, Removed };

// The header, `size` random bytes in 4 MiB chunks, then FF D9. With
// EndMarkers::Removed, every FF D9 inside the data becomes FF 01.
void writeRandomScan(const std::string& path, int64_t size, EndMarkers endMarkers)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const std::vector<unsigned char> header = validHeader();
    writeOrDie(f, header.data(), header.size());
    // 4 MiB chunks keep the generator's memory fixed: 256 MiB is written as 64 full chunks.
    std::vector<unsigned char> chunk(size_t(4) << 20);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    bool previousFF = false;
    for (int64_t written = 0; written < size;) {
        const size_t n = size_t(std::min<int64_t>(int64_t(chunk.size()), size - written));
        // Each random value fills eight bytes; the last copy of a chunk is cut to what is left, so
        // n need not be a multiple of eight.
        for (size_t i = 0; i < n; i += 8) {
            const uint64_t v = nextRandom(state);
            std::memcpy(chunk.data() + i, &v, std::min<size_t>(8, n - i));
        }
        if (endMarkers == EndMarkers::Removed) {
            // previousFF carries across chunks, so a pair split over a chunk boundary is still
            // found. In FF FF D9, the second FF sets the flag and the D9 becomes 01. A replaced
            // byte is no longer FF, which clears the flag.
            for (size_t i = 0; i < n; ++i) {
                if (previousFF && chunk[i] == 0xD9)
                    chunk[i] = 0x01;
                previousFF = chunk[i] == 0xFF;
            }
        }
        writeOrDie(f, chunk.data(), n);
        written += int64_t(n);
    }
    // The only FF D9 in a Removed file is this final one, so the scan walks all the random data
    // before it.
    const unsigned char eoi[] = {0xFF, 0xD9};
    writeOrDie(f, eoi, sizeof eoi);
    fclose(f);
}

// A photo-like 6000 x 4000 picture: smooth gradients with noise, 4:2:0, q 90.
std::vector<unsigned char> encodePhoto(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    uint64_t state = 12345;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            // Noise runs from -16 to 15. The third channel alternates between 128 and 188 in
            // 40-pixel squares, and clamp keeps every sum within 0 to 255.
            const int noise = int(nextRandom(state) & 31) - 16;
            row[3 * x + 0] = (unsigned char)std::clamp(x * 255 / width + noise, 0, 255);
            row[3 * x + 1] = (unsigned char)std::clamp(y * 255 / height + noise, 0, 255);
            row[3 * x + 2] = (unsigned char)std::clamp(128 + ((x / 40 + y / 40) % 2) * 60 + noise, 0, 255);
        }
    }
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // A pitch of 0 means rows packed at width * 3. The library allocates jpeg, so it is copied out
    // and released with tjFree.
    if (tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &jpegSize, TJSAMP_420, 90, 0) != 0) {
        std::fprintf(stderr, "encode failed: %s\n", tjGetErrorStr2(compressor));
        std::exit(1);
    }
    std::vector<unsigned char> out(jpeg, jpeg + jpegSize);
    tjFree(jpeg);
    tjDestroy(compressor);
    return out;
}

double timeDecode(const std::vector<unsigned char>& jpeg, int width, int height)
{
    // The output buffer and the decompressor are made once outside the timed loop, so only the
    // decode itself is measured.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    tjhandle decompressor = tjInitDecompress();
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (tjDecompress2(decompressor, jpeg.data(), (unsigned long)jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0)
            != 0) {
            std::fprintf(stderr, "decode failed: %s\n", tjGetErrorStr2(decompressor));
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    tjDestroy(decompressor);
    return best;
}

// Sizes are printed in MiB (1024 * 1024) while speeds are in MB/s (10^6 bytes).
double mib(int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void report(const char* name, int64_t size, const ScanFigures& f)
{
    // f.seconds is already the best run, so MB/s reflects the fastest pass.
    std::printf("%s\n  file %.1f MiB, scan %.1f ms, %.0f MB/s, memory added %.1f MiB, %lld records, %lld bad markers\n",
        name, mib(size), f.seconds * 1e3, double(size) / f.seconds / 1e6, mib(f.addedBytes), (long long)f.records,
        (long long)f.badMarkers);
}

} // namespace

int main()
{
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory's name.
    char pattern[] = "/tmp/halvora-scan-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    const std::string randomPath = (dir / "random-scan.jpg").string();
    const std::string plainRandomPath = (dir / "plain-random-scan.jpg").string();
    const std::string photoPath = (dir / "photo-24mp.jpg").string();
    const int64_t randomSize = int64_t(256) << 20;
    const int width = 6000, height = 4000;

    std::printf("scan_bench: best of %d runs, files in the page cache\n\n", kRuns);

    writeRandomScan(randomPath, randomSize, EndMarkers::Removed);
    const ScanFigures b = timeScan(randomPath);
    report("(b) header + 256 MiB random scan data, no FF D9 inside", randomSize, b);
    // Each large file is removed right after its scan, so at most one 256 MiB file is on disk at a
    // time.
    std::filesystem::remove(randomPath);

    writeRandomScan(plainRandomPath, randomSize, EndMarkers::Kept);
    const ScanFigures c = timeScan(plainRandomPath);
    report("(c) header + 256 MiB plain random data (appended-image search)", randomSize, c);
    std::filesystem::remove(plainRandomPath);

    std::vector<unsigned char> photo = encodePhoto(width, height);
    {
        FILE* f = fopen(photoPath.c_str(), "wb");
        writeOrDie(f, photo.data(), photo.size());
        fclose(f);
    }
    const ScanFigures a = timeScan(photoPath);
    report("(a) 24-megapixel photo-like JPEG (6000 x 4000, 4:2:0, quality 90)", int64_t(photo.size()), a);
    // The decode works from the in-memory copy, not the file, so it includes no file reading while
    // the scan does.
    const double decode = timeDecode(photo, width, height);
    std::printf("  libjpeg-turbo decode (tjDecompress2 to RGB) %.1f ms; scan / decode = %.1f %%\n", decode * 1e3,
        100.0 * a.seconds / decode);
    std::filesystem::remove(photoPath);
    // remove deletes only an empty directory, which holds here since all three files were removed
    // before.
    std::filesystem::remove(dir);

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB.
    std::printf("\nprocess peak resident size (ru_maxrss, includes the benchmark's own buffers): %.1f MiB\n",
        double(usage.ru_maxrss) / 1024.0);

    // Scan (a) must take under a fifth of the decode, (b) must reach 300 MB/s, and each case may
    // add under 64 MiB.
    const bool ok = a.seconds < 0.2 * decode && double(randomSize) / b.seconds >= 300e6
        && a.addedBytes < (int64_t(64) << 20) && b.addedBytes < (int64_t(64) << 20)
        && c.addedBytes < (int64_t(64) << 20);
    std::printf("targets (scan (a) < 20 %% of decode, (b) >= 300 MB/s, memory added < 64 MiB): %s\n",
        ok ? "met" : "NOT met");
    return 0;
}
