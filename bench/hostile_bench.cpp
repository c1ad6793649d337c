// Benchmark: hostile multi-image files against the repair of one source.
//   (a), (b) a 24-megapixel photo with an EXIF thumbnail in APP1 and a preview
//       in APP2, as cameras write them, and 100 or 2,000 further APP1
//       segments each holding an 8-byte image start that never ends;
//   (c) three small images followed by 32,000 unfinished 1 KiB images that
//       share one end marker;
//   (d) 50,000 tiny JPEGs appended behind a 24-megapixel photo.
// For each it prints the time of the repair of the source as a pass runs it
// (repairSource: scan, rebuild, decode check, copy into the work folder), the
// bytes the process wrote to files meanwhile against the source's size, the
// peak size of the scratch folder on disk and the number of results. Small
// scratch files stay in memory, so neither of those counts them: both are
// what reached the disk. Files are made in a temporary folder and removed
// afterwards.
//
//   hostile_bench [letters]   (e.g. "cd": only cases (c) and (d); default all)

#include "bench/BenchPhoto.h"
#include "devsupport/RepairRun.h"
#include "engine/RunState.h"
#include "engine/RepairSteps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

QByteArray segment(int code, const QByteArray& payload)
{
    const int length = int(payload.size()) + 2;
    return QByteArray(1, char(0xFF)) + char(code) + char(length >> 8) + char(length & 0xFF) + payload;
}

// Bytes this process has handed to write() so far.
int64_t bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

int64_t folderBytes(const std::string& folder)
{
    std::error_code error;
    int64_t total = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            total += int64_t(it->file_size(sizeError));
    }
    return total;
}

struct Case {
    const char* title;
    std::function<QByteArray()> build;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray photo = benchphoto::make(6000, 4000);
    const QByteArray thumbnail = benchphoto::make(160, 120, 80);
    const QByteArray preview = benchphoto::make(640, 480, 80);
    const QByteArray tiny = benchphoto::make(16, 16, 50);
    const QByteArray small = benchphoto::make(64, 48, 80);

    // The photo with a camera's thumbnail and preview, then n stubs.
    auto withStubs = [&](int n) {
        QByteArray stubs;
        const QByteArray stub = segment(0xE1, QByteArray("\xFF\xD8\xFF\xDB\x00\x43\x00\x00", 8));
        for (int i = 0; i < n; ++i)
            stubs += stub;
        return photo.left(2) + segment(0xE1, QByteArray("Exif\0\0", 6) + thumbnail)
            + segment(0xE2, QByteArray("MPF\0", 4) + preview) + stubs + photo.mid(2);
    };
    const QList<Case> cases = {
        {"(a) 100 stub thumbnails in a 24-MP photo", [&] { return withStubs(100); }},
        {"(b) 2,000 stub thumbnails in a 24-MP photo", [&] { return withStubs(2000); }},
        {"(c) 32,000 overlapping unfinished images",
         [&] {
             QByteArray unfinished = QByteArray("\xFF\xD8\xFF\xDB\x00\x43\x00", 7);
             for (int i = 1; i <= 64; ++i)
                 unfinished += char(i);
             unfinished += QByteArray(1024 - unfinished.size(), '\x11');
             QByteArray out = small + small + small;
             out.reserve(out.size() + 32000 * 1024 + 2);
             for (int i = 0; i < 32000; ++i)
                 out += unfinished;
             return out + QByteArray("\xFF\xD9", 2);
         }},
        {"(d) 50,000 images appended to a 24-MP photo",
         [&] {
             QByteArray out = photo;
             for (int i = 0; i < 50000; ++i)
                 out += tiny;
             return out;
         }},
    };

    const QString chosen = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("abcd");
    const std::string scratch = repairsteps::scratchFolder().toStdString();
    bool met = true;
    std::printf("hostile_bench: one repair per file\n\n");
    for (const Case& c : cases) {
        if (!chosen.contains(QLatin1Char(c.title[1])))
            continue;
        const QString path = dir.path() + QStringLiteral("/hostile.jpg");
        const QByteArray source = c.build();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size())
            return 1;
        file.close();
        const QString work = dir.path() + QStringLiteral("/work/");
        QDir(work).removeRecursively();
        QDir().mkpath(work);

        std::atomic<bool> running {true};
        std::atomic<int64_t> peakScratch {0};
        std::thread watcher([&] {
            while (running) {
                peakScratch = std::max<int64_t>(peakScratch, folderBytes(scratch));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        runstate::reset(runstate::Pass::Running);
        const int64_t writtenBefore = bytesWritten();
        const devsupport::RepairOutcome outcome = devsupport::repairOne(path, work);
        const int64_t written = bytesWritten() - writtenBefore;
        running = false;
        watcher.join();

        const double seconds = outcome.milliseconds / 1e3;
        const double ratio = double(written) / double(source.size());
        met = met && seconds < 10.0 && ratio <= 8.0;
        std::printf("%s\n  source %.1f MB, repair %.2f s (target < 10 s), written %.1f MB = %.2f x the source "
                    "(target <= 8), peak scratch %.1f MB, %lld results\n",
                    c.title, source.size() / 1e6, seconds, written / 1e6, ratio, peakScratch / 1e6,
                    static_cast<long long>(outcome.resultNames.size()));
        std::fflush(stdout);
        QFile::remove(path);
    }
    std::printf("\ntargets (each < 10 s, written <= 8 x the source): %s\n", met ? "met" : "MISSED");
    return 0;
}
