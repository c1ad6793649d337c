/*
 * Chooses the replacement DQT segment in three steps. It first fills in missing rows of
 * globalState.quantFingerprints, based on the segment's length. It then asks the table set chosen
 * by row 0's first value, once per prefix length from 25 down to 1. It stops at the first call
 * that clears tableSearchFlag. The set classes copy the match into dqtOutput1, 2 or 3, and
 * MatchTables maps dqtLength back to that buffer. Repair must come first: a missing row 0 has
 * first value 0, which no set serves, so the search would end before comparing anything.
 */
#include "tables/quantization/Quantization.h"

#include "state/GlobalState.h"
#include "tables/quantization/Quantization_standard_02.h"
#include "tables/quantization/Quantization_standard_15_21_50_others.h"
#include "tables/quantization/Quantization_standard_3_4_5.h"
#include "tables/quantization/Quantization_standard_6_8_9_10_12.h"
#include "tables/quantization/Quantization_StandardTables.h"

#include <algorithm>
#include <cstring>

namespace {

using Row = unsigned char[25];

constexpr unsigned char kFallbackFingerprint[25] = {4, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 5, 3, 3, 3, 3, 3, 6, 4, 5, 3};

// Only the first value decides; the other 24 values of a row are not looked at.
bool missing(const Row& row) { return row[0] == 0; }

// Copies all 25 values of the row.
void copyRow(Row& to, const Row& from) { std::memcpy(to, from, sizeof(Row)); }

// Rows 0 and 1: a missing row takes the other; both missing become flat.
// Returns whether anything was filled.
bool repairTwoRows(Row* rows)
{
    // Both rows become all ones, so row 0's first value 1 sends the search to
    // Quantization_StandardTables.
    if (missing(rows[0]) && missing(rows[1])) {
        std::fill(std::begin(rows[0]), std::end(rows[0]), 1);
        std::fill(std::begin(rows[1]), std::end(rows[1]), 1);
        return true;
    }
    if (missing(rows[0])) {
        copyRow(rows[0], rows[1]);
        return true;
    }
    if (missing(rows[1])) {
        copyRow(rows[1], rows[0]);
        return true;
    }
    return false;
}

// Rows 0 to 2, in this order: row 0 from row 1 else row 2 (all missing: the
// fallback everywhere), then row 1 from row 0, then row 2 from row 1.
bool repairThreeRows(Row* rows)
{
    // Becomes true as soon as any row is filled, so the caller can raise the patched flag.
    bool filled = false;
    if (missing(rows[0])) {
        filled = true;
        // Row 1 is preferred over row 2 as the source for row 0.
        if (!missing(rows[1])) {
            copyRow(rows[0], rows[1]);
        } else if (!missing(rows[2])) {
            copyRow(rows[0], rows[2]);
        } else {
            // All three rows take the fallback. The function returns at once because no row is
            // left missing.
            for (int r = 0; r < 3; ++r)
                copyRow(rows[r], kFallbackFingerprint);
            return true;
        }
    }
    // Row 0 is present by now, so row 1 can always copy it.
    if (missing(rows[1])) {
        copyRow(rows[1], rows[0]);
        filled = true;
    }
    // Runs last so a row 1 filled just above is passed on. For example, with only row 0 present,
    // row 1 copies row 0 and row 2 then copies that copy.
    if (missing(rows[2])) {
        copyRow(rows[2], rows[1]);
        filled = true;
    }
    return filled;
}

// Lengths 132 and 197 raise fingerprintPatched or fingerprintPatched3 when something was filled.
// Length 67 repairs by oneTableDqtCount but never sets either flag.
void repairFingerprints()
{
    Row* rows = globalState.quantFingerprints;
    switch (globalState.dqtLength) {
    case 132:
        if (repairTwoRows(rows))
            globalState.fingerprintPatched = 1;
        break;
    case 197:
        if (repairThreeRows(rows))
            globalState.fingerprintPatched3 = 1;
        break;
    case 67:
        if (globalState.oneTableDqtCount == 2)
            repairTwoRows(rows);
        else if (globalState.oneTableDqtCount == 3)
            repairThreeRows(rows);
        break;
    default:
        break;
    }
}

// Asks the set that serves first value v, once, at one prefix length. Each set
// object lives for exactly one call. Returns false when no set serves v.
bool askSet(int v, int prefixLength)
{
    // A first value not listed, such as 0, 14 or 15, returns false, and MatchTables ends its
    // search at once.
    switch (v) {
    case 1: {
        Quantization_StandardTables set;
        set.MatchTables(prefixLength);
        return true;
    }
    case 2: {
        Quantization_standard_02 set;
        set.MatchTables(prefixLength);
        return true;
    }
    case 3:
    case 4:
    case 5: {
        Quantization_standard_3_4_5 set;
        set.MatchTables(prefixLength);
        return true;
    }
    case 6:
    case 7:
    case 8:
    case 9:
    case 16:
    case 18: {
        Quantization_standard_6_8_9_10_12 set;
        set.MatchTables(prefixLength);
        return true;
    }
    case 10:
    case 11:
    case 12:
    case 13:
    case 20:
    case 21:
    case 27:
    case 32:
    case 33:
    case 43:
    case 50:
    case 80: {
        Quantization_standard_15_21_50_others set;
        set.MatchTables(prefixLength);
        return true;
    }
    default:
        return false;
    }
}

// Length 132 maps to dqtOutput2 and 197 to dqtOutput3, the buffers deliverSegment fills. Any other
// length maps to dqtOutput1, the one-table frame filled by deliverFrame.
const unsigned char* outputFor(int dqtLength)
{
    switch (dqtLength) {
    case 132:
        return globalState.dqtOutput2;
    case 197:
        return globalState.dqtOutput3;
    default:
        return globalState.dqtOutput1;
    }
}

} // namespace

const unsigned char* Quantization::MatchTables()
{
    repairFingerprints();
    // The prefix falls by one after each failed call. A segment whose tables agree with a set only
    // on their first 20 values fails at 25 to 21 and matches at 20. If tableSearchFlag is not 1 on
    // entry, the loop does not run.
    for (int n = 25; n >= 1 && globalState.tableSearchFlag == 1; --n) {
        if (!askSet(globalState.quantFingerprints[0][0], n))
            break;
        // A deliver function cleared the flag, which means a set matched at this prefix length.
        if (globalState.tableSearchFlag == 0)
            return outputFor(globalState.dqtLength);
    }
    // Reached after all 25 lengths fail or when no set serves the value. The flag is set back to 1
    // for the next segment.
    globalState.tableSearchFlag = 1;
    return globalState.noMatchAddress();
}
