#include "tables/huffman/Hoffmann.h"

#include "tables/huffman/generated/HoffmannTables.h"
#include "state/GlobalState.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTableHeaderSize = 17; // class/identifier byte and 16 code-length counts
constexpr int kFirstTableHeaderEnd = 21;

// In four-table mode the second, third and fourth table must agree in their
// class/identifier byte and counts as well. The offsets come from the file's
// own counts; one that would read past the candidate counts as a difference.
bool keysAgree(const BuiltinDhtSegment& candidate)
{
    const int size = candidate.length + 2;
    for (int k = 0; k < 3; ++k) {
        const int offset = globalState.huffmanKeyOffsets[k];
        if (offset < 0 || offset > size - kTableHeaderSize)
            return false;
        if (std::memcmp(candidate.bytes + offset, globalState.huffmanKeys[k], kTableHeaderSize) != 0)
            return false;
    }
    return true;
}

bool agrees(const BuiltinDhtSegment& candidate, const unsigned char* segmentHead, bool fourTableMode)
{
    const bool useKeys = fourTableMode && candidate.tableCount > 1;
    const int width = useKeys ? kFirstTableHeaderEnd : candidate.compareWidth;
    if (std::memcmp(segmentHead, candidate.bytes, width) != 0)
        return false;
    return !useKeys || keysAgree(candidate);
}

} // namespace

const unsigned char* Hoffmann::MatchTables(const unsigned char* segmentHead, uint16_t length)
{
    const bool fourTableMode = globalState.dhtSegmentCount == 1;
    // The set is sorted by length and then place, so the candidates are one
    // run, tested in place order.
    auto it = std::lower_bound(builtinDhtSegments.begin(), builtinDhtSegments.end(), length,
                               [](const BuiltinDhtSegment& entry, uint16_t value) { return entry.length < value; });
    for (; it != builtinDhtSegments.end() && it->length == length; ++it) {
        if (!agrees(*it, segmentHead, fourTableMode))
            continue;
        const int size = it->length + 2;
        std::memcpy(globalState.dhtOutput, it->bytes, size);
        globalState.dhtOutputSize = size;
        return globalState.dhtOutput;
    }
    globalState.dhtOutputSize = 0;
    return globalState.noMatchAddress();
}
