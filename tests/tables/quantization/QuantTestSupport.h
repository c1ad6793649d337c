#pragma once

// Helpers for the quantization table tests: reach a stored set of a generated
// family, load fingerprints from it and run the chooser in a given mode.

#include "state/GlobalState.h"
#include "tables/quantization/Quantization.h"
#include "tables/quantization/SetSearch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quanttest {

using Row = std::array<unsigned char, 25>;

struct Family {
    const quantsearch::SetGroup* groups;
    int count;

    const quantsearch::SetGroup& group(int firstValue) const
    {
        const quantsearch::SetGroup* g = quantsearch::findGroup(groups, count, firstValue);
        EXPECT_NE(g, nullptr) << "no group " << firstValue;
        return *g;
    }
    // Positions count from 1, as the sets are listed.
    const unsigned char* two(int firstValue, int position) const
    {
        return group(firstValue).twoTable.set(position - 1);
    }
    const unsigned char* three(int firstValue, int position) const
    {
        return group(firstValue).threeTable.set(position - 1);
    }
};

inline const unsigned char* values(const unsigned char* set, int table)
{
    return set + quantsearch::tableIdOffset(table) + 1;
}

inline Row rowOf(const unsigned char* set, int table)
{
    Row r{};
    std::copy_n(values(set, table), 25, r.begin());
    return r;
}

inline Row rowFrom(std::initializer_list<int> leading, int rest)
{
    Row r{};
    r.fill(static_cast<unsigned char>(rest));
    int i = 0;
    for (int v : leading)
        r[i++] = static_cast<unsigned char>(v);
    return r;
}

inline Row missingRow() { return Row{}; }

// A fresh table-matching state, with every output buffer filled with a
// sentinel so that a test sees which buffer a call wrote.
inline void freshState()
{
    testsupport::resetRunState();
    std::memset(globalState.dqtOutput1, 0xEE, sizeof globalState.dqtOutput1);
    std::memset(globalState.dqtOutput2, 0xEE, sizeof globalState.dqtOutput2);
    std::memset(globalState.dqtOutput3, 0xEE, sizeof globalState.dqtOutput3);
}

inline void setRows(const Row& r0, const Row& r1 = Row{}, const Row& r2 = Row{})
{
    std::copy(r0.begin(), r0.end(), globalState.quantFingerprints[0]);
    std::copy(r1.begin(), r1.end(), globalState.quantFingerprints[1]);
    std::copy(r2.begin(), r2.end(), globalState.quantFingerprints[2]);
}

inline Row currentRow(int r)
{
    Row out{};
    std::copy_n(globalState.quantFingerprints[r], 25, out.begin());
    return out;
}

// One DQT segment through the chooser, as the header rebuild asks for it.
inline const unsigned char* choose(int dqtLength, int tableIndex = 0)
{
    globalState.dqtLength = dqtLength;
    globalState.dqtTableIndex = tableIndex;
    Quantization chooser;
    return chooser.MatchTables();
}

inline std::vector<unsigned char> bytes(const unsigned char* p, int n) { return {p, p + n}; }

inline std::vector<unsigned char> output2() { return bytes(globalState.dqtOutput2, 134); }
inline std::vector<unsigned char> output3() { return bytes(globalState.dqtOutput3, 199); }
inline std::vector<unsigned char> output1() { return bytes(globalState.dqtOutput1, 69); }

// The 69-byte frame that ends with table t of a set.
inline std::vector<unsigned char> frameOf(const unsigned char* set, int table)
{
    return bytes(set + quantsearch::tableIdOffset(table) - 4, 69);
}

inline std::vector<unsigned char> untouched(int n) { return std::vector<unsigned char>(n, 0xEE); }

// Every stored set of a family is a whole DQT segment: marker, length, table
// ids 0, 1 (and 2) in order, the group's first value, and no value below 1.
inline void expectWellFormedSets(const Family& f)
{
    for (int g = 0; g < f.count; ++g) {
        const quantsearch::SetGroup& group = f.groups[g];
        for (const quantsearch::SetRun* run : {&group.twoTable, &group.threeTable}) {
            for (int i = 0; i < run->count; ++i) {
                SCOPED_TRACE(testing::Message() << "group " << group.firstValue << " tables "
                                                << run->tables << " position " << i + 1);
                const unsigned char* s = run->set(i);
                EXPECT_EQ(s[0], 0xFF);
                EXPECT_EQ(s[1], 0xDB);
                EXPECT_EQ(s[2] * 256 + s[3], run->setSize() - 2);
                EXPECT_EQ(values(s, 0)[0], group.firstValue);
                for (int t = 0; t < run->tables; ++t) {
                    EXPECT_EQ(s[quantsearch::tableIdOffset(t)], t);
                    for (int v = 0; v < 64; ++v)
                        EXPECT_GE(values(s, t)[v], 1) << "table " << t << " value " << v;
                }
            }
        }
    }
}

// The stored count of sets of one kind in the group of a first value.
inline int setCount(const Family& f, int first, bool three)
{
    const quantsearch::SetGroup& g = f.group(first);
    return three ? g.threeTable.count : g.twoTable.count;
}

// The given leading values, then value up to the 64th.
inline std::vector<unsigned char> leadingThen(std::initializer_list<int> leading, int value)
{
    std::vector<unsigned char> out(leading.begin(), leading.end());
    out.resize(64, static_cast<unsigned char>(value));
    return out;
}

struct TableCase {
    const char* name;
    const unsigned char* set;
    int table;
    std::vector<unsigned char> expected;
};

// Each case's table equals its expected values, or begins with them when
// fewer than 64 are given.
inline void expectTables(std::initializer_list<TableCase> cases)
{
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytes(values(c.set, c.table), static_cast<int>(c.expected.size())), c.expected)
            << "table " << c.table;
    }
}

} // namespace quanttest
