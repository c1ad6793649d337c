#pragma once

// The IJG quality rule over the example tables of ITU-T T.81 Annex K, in the
// zigzag order in which DQT segments store their values. The built-in table
// sets are generated from the same rule (scripts/generate/quantization_tables.py);
// this header lets code and tests compute any "quality q" or "scale s %" table.
//
//   ijgScaleForQuality(q)        the percentage the IJG rule uses for quality q
//   scaledAnnexKTable(base, s)   every base value scaled by s %, rounded, 1..255
//   ijgQualityTable(base, q)     the same at the scale that quality q gives

#include <array>

namespace ijg {

using Table = std::array<unsigned char, 64>;

// Table K.1 (luminance), zigzag order: the base of a first table.
inline constexpr std::array<int, 64> kLuminanceZigzag = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
    26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
    56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

// Table K.2 (chrominance), zigzag order: the base of second and third tables.
inline constexpr std::array<int, 64> kChrominanceZigzag = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Quality 1..100; values outside are taken to the nearest end.
constexpr int ijgScaleForQuality(int quality)
{
    if (quality < 1)
        quality = 1;
    if (quality > 100)
        quality = 100;
    return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

constexpr unsigned char scaledValue(int base, int scalePercent)
{
    long value = (static_cast<long>(base) * scalePercent + 50) / 100;
    if (value < 1)
        value = 1;
    if (value > 255)
        value = 255;
    return static_cast<unsigned char>(value);
}

constexpr Table scaledAnnexKTable(const std::array<int, 64>& base, int scalePercent)
{
    Table out{};
    for (int i = 0; i < 64; ++i)
        out[i] = scaledValue(base[i], scalePercent);
    return out;
}

constexpr Table ijgQualityTable(const std::array<int, 64>& base, int quality)
{
    return scaledAnnexKTable(base, ijgScaleForQuality(quality));
}

} // namespace ijg
