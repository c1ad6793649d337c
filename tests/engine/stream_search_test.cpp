// ScanSession's file search: it answers from a memo shared by the records of
// one scan, and whatever order the records come in, each answer must equal a
// plain walk over every position.

#include "tests/engine/ScanHarness.h"
#include "engine/StreamSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace testsupport;
using namespace scanharness;

namespace {

// Run state is reset before and after each test, so records and globals from one test never reach
// another.
class FileSearch : public ::testing::Test {
protected:
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }
};

// Mirrors the three SegmentRecord fields the test compares: streamStart, streamLength and
// soiMarkers.
struct Found {
    std::vector<int64_t> starts;
    std::vector<int64_t> lengths;
    int markers = 0;
};

// Reference walk from 'from' up to and including 'last', one byte at a time, with none of the memo
// that ScanSession keeps.
Found plainWalk(const QByteArray& f, int64_t from, int64_t last, bool firstOnly, bool hopApp)
{
    // Reads past either end give 0, so looking at p+3 near the end never matches FF or a follower.
    auto at = [&](int64_t i) { return i >= 0 && i < f.size() ? uchar(f[int(i)]) : 0; };
    // The marker bytes that, after FF, must follow FF D8 for it to count as a stream start.
    auto follower = [](unsigned c) {
        return c == 0xDB || c == 0xC4 || c == 0xE0 || c == 0xE1 || c == 0xE2 || c == 0xE3 || c == 0xC0
            || c == 0xDA || c == 0xED || c == 0xEE;
    };
    Found out;
    bool open = false;
    for (int64_t p = from; p <= last;) {
        // A start of image counts only while no stream is open and only when FF plus a follower
        // comes next: FF D8 FF DB at 10 opens a stream at 10, but FF D8 00 is skipped without
        // opening one.
        if (at(p) == 0xFF && at(p + 1) == 0xD8 && !open) {
            if (at(p + 2) == 0xFF && follower(at(p + 3))) {
                // At most 1024 streams are recorded; a 1025th start ends the walk.
                if (out.starts.size() == 1024)
                    break;
                out.starts.push_back(p);
                out.lengths.push_back(0);
                ++out.markers;
                open = true;
            }
            // Both kinds of FF D8 move on by two bytes.
            p += 2;
            continue;
        }
        // The length covers both end-marker bytes: a start at 10 and FF D9 at 40 give 40 - 10 + 2
        // = 32. A stream still open at the end keeps length 0.
        if (at(p) == 0xFF && at(p + 1) == 0xD9 && open) {
            out.lengths.back() = p - out.starts.back() + 2;
            ++out.markers;
            open = false;
            if (firstOnly || out.starts.size() == 1024)
                break;
            ++p;
            continue;
        }
        // With hopping on, an APP1, APP2 or APP13 marker jumps by its big-endian length plus 2: FF
        // E1 00 10 moves p by 18, past any markers inside the segment.
        if (hopApp && at(p) == 0xFF && (at(p + 1) == 0xE1 || at(p + 1) == 0xE2 || at(p + 1) == 0xED)) {
            p += (at(p + 2) << 8 | at(p + 3)) + 2;
            continue;
        }
        ++p;
    }
    return out;
}

} // namespace

TEST_F(FileSearch, MatchesAPlainWalkInAnyOrder)
{
    // FF, D8 and D9 appear more than once in the alphabet, so 3000 random bytes hold many start,
    // end and APP markers.
    const int alphabet[] = {0xFF, 0xFF, 0xFF, 0xD8, 0xD8, 0xD9, 0xD9, 0xDB, 0xE1, 0xE2, 0xED, 0xE3, 0xC4, 0x00, 0x01, 0x03};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        QByteArray f;
        for (int i = 0; i < 3000; ++i)
            f.append(char(alphabet[rng() % std::size(alphabet)]));
        // Every FF D8 position, valid start or not, so searches also begin where no stream opens.
        std::vector<int64_t> sois;
        for (int i = 0; i + 1 < f.size(); ++i)
            if (uchar(f[i]) == 0xFF && uchar(f[i + 1]) == 0xD8)
                sois.push_back(i);
        OpenBytes open(f);
        const int64_t last = f.size();
        // The same start positions are used first in ascending order and then shuffled, so an
        // answer cannot depend on which records the memo saw first.
        for (bool shuffled : {false, true}) {
            if (shuffled)
                std::shuffle(sois.begin(), sois.end(), rng);
            for (auto [firstOnly, hop] : {std::pair{false, false}, {true, false}, {true, true}}) {
                // A new session for each order and mode, so the memo is shared only by the records
                // of one scan.
                ScanSession session(open.file, open.file);
                for (int64_t at : sois) {
                    SegmentRecord r;
                    session.fileSearch(r, at, last,
                        firstOnly ? StreamSearchExtent::FirstStream : StreamSearchExtent::EveryStream,
                        hop ? AppSegments::HopOver : AppSegments::SearchInside);
                    // Each record must match a fresh walk from its own position.
                    const Found want = plainWalk(f, at, last, firstOnly, hop);
                    ASSERT_EQ(r.streamStart, want.starts) << seed << " at " << at;
                    ASSERT_EQ(r.streamLength, want.lengths) << seed << " at " << at;
                    ASSERT_EQ(r.soiMarkers, want.markers) << seed << " at " << at;
                }
            }
        }
    }
}
