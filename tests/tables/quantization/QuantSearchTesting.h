#pragma once

// Additions to QuantTestSupport.h for the tests of single set classes: whole
// Annex K tables, a set's stored tables, the search modes, and the chooser's
// falling prefix loop run against one set class.

#include "tables/quantization/IjgQuality.h"
#include "tests/tables/quantization/QuantTestSupport.h"

namespace quanttest {

using Table = std::vector<unsigned char>;

inline Table fromIjg(const ijg::Table& t) { return Table(t.begin(), t.end()); }

// Annex K at an IJG quality or a scale: K.1 for table 0, K.2 otherwise.
inline Table qualityTable(int table, int q)
{
    return fromIjg(ijg::ijgQualityTable(table == 0 ? ijg::kLuminanceZigzag : ijg::kChrominanceZigzag, q));
}

inline Table scaleTable(int table, int percent)
{
    return fromIjg(ijg::scaledAnnexKTable(table == 0 ? ijg::kLuminanceZigzag : ijg::kChrominanceZigzag, percent));
}

inline Table tableOf(const unsigned char* set, int table) { return bytes(values(set, table), 64); }

inline Table changed(Table t, std::initializer_list<std::pair<int, int>> changes)
{
    for (auto [i, v] : changes)
        t[i] = static_cast<unsigned char>(v);
    return t;
}

// The fingerprint of a table: its first 25 values.
inline Row head(const Table& t)
{
    Row r{};
    std::copy_n(t.begin(), 25, r.begin());
    return r;
}

// A row that only its first value lets agree: v, then 255s.
inline Row onlyFirst(int v) { return rowFrom({v}, 255); }

struct Mode {
    int dqtLength = 132;
    int tableIndex = 0;
    int patched = 0;
    int patched3 = 0;
};

inline void prepare(const Mode& mode)
{
    freshState();
    globalState.dqtLength = mode.dqtLength;
    globalState.dqtTableIndex = mode.tableIndex;
    globalState.fingerprintPatched = mode.patched;
    globalState.fingerprintPatched3 = mode.patched3;
}

inline bool buffersUntouched()
{
    return output1() == untouched(69) && output2() == untouched(134) && output3() == untouched(199);
}

struct Outcome {
    const unsigned char* result = nullptr;
    int prefixLength = 0; // the prefix length that matched, 0 for none
};

// What the chooser does with one set class: prefix lengths 25 down to 1, one
// object per call, until a call clears tableSearchFlag.
template <typename Set>
Outcome longestMatch()
{
    Outcome out;
    for (int n = 25; n >= 1 && globalState.tableSearchFlag == 1; --n) {
        Set set;
        out.result = set.MatchTables(n);
        if (globalState.tableSearchFlag == 0) {
            out.prefixLength = n;
            break;
        }
    }
    return out;
}

} // namespace quanttest
