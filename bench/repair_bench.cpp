// Benchmark: repair of a 24-megapixel photo without thumbnails, as a pass of
// that one photo does it (with the flush of its work folder at the end),
// against one libjpeg-turbo decode of the same file, in the same run; then the peak
// memory of the repair of a 150-megapixel photo, repaired in a process of
// its own so that nothing else counts.
//
//   repair_bench [runs]     (default 5; the median of the runs is reported)

#include "bench/BenchPhoto.h"
#include "devsupport/RepairRun.h"
#include "devsupport/LargeJpeg.h"
#include "engine/RunState.h"
#include "platform/PathBytes.h"
#include "engine/StagingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

double decodeOnce(const QByteArray& jpeg)
{
    const auto start = std::chrono::steady_clock::now();
    tjhandle decompressor = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(decompressor, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                        (unsigned long)jpeg.size(), &width, &height, &subsampling, &colorspace);
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    tjDecompress2(decompressor, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                  (unsigned long)jpeg.size(), pixels.data(), width, 0, height, TJPF_BGRX, 0);
    tjDestroy(decompressor);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    runstate::reset(runstate::Pass::Running);
    if (argc == 4 && std::strcmp(argv[1], "--repair") == 0) {
        const devsupport::RepairOutcome outcome =
            devsupport::repairOne(platform::pathText(argv[2]), platform::pathText(argv[3]));
        return outcome.repaired() ? 0 : 1;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString photoPath = dir.path() + QStringLiteral("/photo24mp.jpg");
    const QByteArray photo = benchphoto::make(6000, 4000);
    QFile file(photoPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
        return 1;
    file.close();
    const QString work = dir.path() + QStringLiteral("/work/");
    QDir().mkpath(work);

    std::vector<double> repairs, decodes, flushes;
    QStringList names;
    for (int i = 0; i < runs; ++i) {
        decodes.push_back(decodeOnce(photo));
        // Each run is a pass of its own: it writes the photo under its own name.
        runstate::reset(runstate::Pass::Running);
        staging::RenamedFolders renamed;
        const devsupport::RepairOutcome outcome = devsupport::repairOne(photoPath, work);
        const auto flushStart = std::chrono::steady_clock::now();
        if (!renamed.flush().isEmpty())
            return 1;
        const auto flushStop = std::chrono::steady_clock::now();
        flushes.push_back(std::chrono::duration<double, std::milli>(flushStop - flushStart).count());
        repairs.push_back(outcome.milliseconds + flushes.back());
        names = outcome.resultNames;
    }
    const double repair = median(repairs);
    const double decode = median(decodes);
    std::printf("photo: 6000 x 4000, %.1f MB\n", photo.size() / 1e6);
    std::printf("results: %s\n", qPrintable(names.join(QStringLiteral(" | "))));
    std::printf("repair (median of %d): %8.1f ms, of which the work folder's flush %.2f ms\n", runs, repair,
                median(flushes));
    std::printf("decode (median of %d): %8.1f ms\n", runs, decode);
    std::printf("repair / decode: %.2f (target <= 0.6)\n", repair / decode);

    const QString largePath = dir.path() + QStringLiteral("/photo150mp.jpg");
    if (!largejpeg::write(largePath, 15000, 10000))
        return 1;
    QProcess child;
    const auto start = std::chrono::steady_clock::now();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--repair"), largePath, work});
    child.waitForFinished(-1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double peakMiB = usage.ru_maxrss / 1024.0;
    std::printf("150-megapixel photo (%.1f MB): repaired in %.1f s, %s, peak memory %.1f MiB (target < 256 MiB)\n",
                QFileInfo(largePath).size() / 1e6, seconds,
                QFileInfo::exists(work + QStringLiteral("photo150mp.jpg")) ? "saved" : "NOT SAVED", peakMiB);
    QFile::remove(largePath);
    return 0;
}
