// Benchmark: repair of a 24-megapixel photo without thumbnails against one
// libjpeg-turbo decode of the same file, in the same run.
//
//   repair_bench [runs]     (default 5; the median of the runs is reported)

#include "bench/RepairRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// A photo-like 6000 x 4000 picture: smooth light, shapes and sensor-like
// noise, encoded at quality 92 with 4:2:0 sampling, as a camera would.
QByteArray makePhoto(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) / float(width);
            const float fy = float(y) / float(height);
            const bool inside = (fx - 0.5f) * (fx - 0.5f) + (fy - 0.45f) * (fy - 0.45f) < 0.05f;
            float r = inside ? 200.0f : 40.0f + 160.0f * fx;
            float g = inside ? 60.0f : 90.0f + 100.0f * fy;
            float b = inside ? 50.0f : 160.0f - 80.0f * fx;
            const float n = noise(random);
            unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = (unsigned char)std::clamp(r + n, 0.0f, 255.0f);
            p[1] = (unsigned char)std::clamp(g + n, 0.0f, 255.0f);
            p[2] = (unsigned char)std::clamp(b + n, 0.0f, 255.0f);
        }
    }
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 92, 0);
    QByteArray out(reinterpret_cast<const char*>(jpeg), int(size));
    tjFree(jpeg);
    tjDestroy(compressor);
    return out;
}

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
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QString photoPath = dir.path() + QStringLiteral("/photo24mp.jpg");
    const QByteArray photo = makePhoto(6000, 4000);
    QFile file(photoPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
        return 1;
    file.close();
    const QString work = dir.path() + QStringLiteral("/work/");
    QDir().mkpath(work);

    std::vector<double> repairs, decodes;
    QStringList names;
    for (int i = 0; i < runs; ++i) {
        decodes.push_back(decodeOnce(photo));
        const benchrun::Outcome outcome = benchrun::repairOne(photoPath, work);
        repairs.push_back(outcome.milliseconds);
        names = outcome.resultNames;
    }
    const double repair = median(repairs);
    const double decode = median(decodes);
    std::printf("photo: 6000 x 4000, %.1f MB\n", photo.size() / 1e6);
    std::printf("results: %s\n", qPrintable(names.join(QStringLiteral(" | "))));
    std::printf("repair (median of %d): %8.1f ms\n", runs, repair);
    std::printf("decode (median of %d): %8.1f ms\n", runs, decode);
    std::printf("repair / decode: %.2f (target <= 1.5)\n", repair / decode);
    return 0;
}
