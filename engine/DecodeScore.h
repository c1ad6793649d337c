#pragma once

// How well a rebuilt image decodes, to choose between its own Huffman tables
// and built-in ones: whether libjpeg decodes it and how many warnings it
// gives (a bad Huffman code, a premature end of the data, extra bytes).

#include <cstdio>

struct DecodeScore {
    bool measured = false; // false: too large to decode for a comparison
    bool decodes = false;
    long warnings = 0;
};

namespace decodescore {

// Decodes the JPEG stream in file from its start, at an eighth of its size
// (every bit of the scan data is still read); the file is left positioned at
// its end.
DecodeScore measure(FILE* file);

// Whether candidate decodes better than preferred: it decodes where the
// other does not, or gives fewer warnings.
bool better(const DecodeScore& candidate, const DecodeScore& preferred);

} // namespace decodescore
