// Tells a garbled quantization table from an encoder's: by its shape over the
// grid of frequencies, or as a built-in table with a few stray bytes.

#include "engine/QuantizationShape.h"

#include <algorithm>
#include <cstdlib>

namespace quantizationshape {

namespace {

// Grid position (row * 8 + column) of each stored value.
constexpr int kZigzag[64] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59,
    52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// No IJG table from quality 1 to 100, nor any camera's or editor's table met
// so far, holds a value above twice its largest grid neighbour or below half
// its smallest; random bytes do, nearly always. The 4 leaves room for the
// steps between small values (1 beside 3 at high qualities).
bool farAbove(int value, int largestNeighbour) { return value > 2 * largestNeighbour + 4; }
bool farBelow(int value, int smallestNeighbour) { return 2 * value + 4 < smallestNeighbour; }

} // namespace

bool looksGarbled(const unsigned char* values)
{
    int grid[64];
    for (int k = 0; k < 64; ++k)
        grid[kZigzag[k]] = values[k];
    for (int at = 0; at < 64; ++at) {
        if (grid[at] == 0)
            return true;
        const int row = at / 8, column = at % 8;
        int largest = 0, smallest = 256;
        auto take = [&](int r, int c) {
            if (r < 0 || r > 7 || c < 0 || c > 7)
                return;
            largest = std::max(largest, grid[r * 8 + c]);
            smallest = std::min(smallest, grid[r * 8 + c]);
        };
        take(row - 1, column);
        take(row + 1, column);
        take(row, column - 1);
        take(row, column + 1);
        if (farAbove(grid[at], largest) || farBelow(grid[at], smallest))
            return true;
    }
    return false;
}

bool isBuiltInWithStrayValues(const unsigned char* values, const unsigned char* builtIn)
{
    constexpr int kFewValues = 4;
    int differing = 0;
    bool farOff = false;
    for (int k = 0; k < 64; ++k) {
        if (values[k] == builtIn[k])
            continue;
        ++differing;
        farOff = farOff || std::abs(values[k] - builtIn[k]) > 2 + builtIn[k] / 8;
    }
    return differing <= kFewValues && farOff;
}

} // namespace quantizationshape
