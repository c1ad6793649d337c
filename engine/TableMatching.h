#pragma once

// The table-matching state of the run-state record, as a new source starts
// it: counters, flags, the Huffman key offsets and the marks of missing
// fingerprints. jpg_repair::ResetState runs it after every source; the
// stream driver runs it before every stream, each an image of its own.

#include "state/GlobalState.h"

#include <algorithm>
#include <iterator>

namespace tablematching {

inline void reset()
{
    GlobalState& g = globalState;
    g.dqtLength = 0;
    g.dhtOutputSize = 0;
    g.quantFingerprints[0][0] = 0;
    g.quantFingerprints[1][0] = 0;
    g.oneTableDqtCount = 0;
    g.fingerprintPatched = 0;
    g.fingerprintPatched3 = 0;
    g.dhtSegmentCount = 0;
    std::fill(std::begin(g.huffmanKeyOffsets), std::end(g.huffmanKeyOffsets), 0);
    g.dqtTableIndex = 0;
    g.tableSearchFlag = 1;
}

} // namespace tablematching
