/*
 * make lays out tightly packed RGB pixels row by row, has libjpeg-turbo compress them, and copies
 * the encoded bytes into a QByteArray before releasing the library's buffer and handle.
 */
#pragma once

// A photo-like JPEG made in memory for the benchmarks: smooth light, a shape
// and sensor-like noise, encoded with 4:2:0 sampling as a camera would.

#include <QByteArray>

#include <turbojpeg.h>

#include <algorithm>
#include <random>
#include <vector>

namespace benchphoto {

inline QByteArray make(int width, int height, int quality = 92)
{
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    // The fixed seed gives every call with the same arguments the same pixels, so benchmark runs
    // compare alike.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = float(x) / float(width);
            const float fy = float(y) / float(height);
            // A disc centred at (0.5, 0.45) of the frame with radius √0.05 ≈ 0.22; on a 6000 ×
            // 4000 photo its centre is pixel (3000, 1800).
            const bool inside = (fx - 0.5f) * (fx - 0.5f) + (fy - 0.45f) * (fy - 0.45f) < 0.05f;
            const float r = inside ? 200.0f : 40.0f + 160.0f * fx;
            const float g = inside ? 60.0f : 90.0f + 100.0f * fy;
            const float b = inside ? 50.0f : 160.0f - 80.0f * fx;
            // One sample is added to all three channels, so the noise varies brightness without
            // tinting.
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
    // Pitch 0 makes turbojpeg take width × 3 bytes per row.
    tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, quality, 0);
    QByteArray out(reinterpret_cast<const char*>(jpeg), int(size));
    tjFree(jpeg);
    tjDestroy(compressor);
    return out;
}

} // namespace benchphoto
