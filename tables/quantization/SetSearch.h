#pragma once

// The set search that every quantization table set class runs, written once.
//
// Data: a set is one whole built-in DQT segment (FF DB, length, then per table
// its id byte and 64 zigzag values). SetRun is a run of sets of one kind laid
// out back to back; SetGroup holds the two-table and three-table runs that
// serve one first value (generated files provide arrays of SetGroup).
//
// Offers:
//   findGroup                   the group for a first value, or null
//   Fingerprints::capture       the private copy of the three fingerprint rows
//   tableAgrees                 prefix agreement of one table with one row
//   firstBothTables / firstEitherTable / firstAllThree / firstAnyOfThree /
//   firstOneTable               the compare rules over a run, in stored order
//   deliverSegment / deliverFrame / deliverNothing
//                               the copy-out into dqtOutput1/2/3 (or none) with
//                               tableSearchFlag and the result pointer
//   searchGroup                 the whole search of one group at one prefix
//                               length, in every mode, with the per-class
//                               choices given in SearchRules
//
// Nothing here allocates; a search never writes the fingerprints,
// dqtTableIndex or the patched flags.

namespace quantsearch {

constexpr int kFingerprintLength = 25;
constexpr int kTwoTableSetSize = 134;
constexpr int kThreeTableSetSize = 199;
constexpr int kFrameSize = 69;

// Offset of table t's id byte in a set; its 64 values follow.
constexpr int tableIdOffset(int table) { return 4 + 65 * table; }

struct SetRun {
    const unsigned char* bytes = nullptr;
    int count = 0;
    int tables = 2; // 2 or 3

    int setSize() const { return tables == 3 ? kThreeTableSetSize : kTwoTableSetSize; }
    const unsigned char* set(int position) const { return bytes + position * setSize(); }
};

struct SetGroup {
    int firstValue = 0;
    SetRun twoTable;
    SetRun threeTable;
};

const SetGroup* findGroup(const SetGroup* groups, int groupCount, int firstValue);

struct Fingerprints {
    unsigned char row[3][kFingerprintLength] = {};

    // Copy of globalState.quantFingerprints taken when a search starts.
    static Fingerprints capture();
};

bool tableAgrees(const unsigned char* set, int table, const unsigned char* row, int prefixLength);

// Compare rules. Each returns the position (from 0) of the first set of the
// run that passes, or -1.
int firstBothTables(const SetRun& run, const Fingerprints& fp, int prefixLength);
int firstEitherTable(const SetRun& run, const Fingerprints& fp, int prefixLength);
int firstAllThree(const SetRun& run, const Fingerprints& fp, int prefixLength);
int firstAnyOfThree(const SetRun& run, const Fingerprints& fp, int prefixLength);

struct TableHit {
    int position = -1;
    int table = -1;
    bool found() const { return position >= 0; }
};

// One row against table 0, 1 (and 2) of each set in turn.
TableHit firstOneTable(const SetRun& run, const unsigned char* row, int prefixLength);

// Copy a whole set into dqtOutput2 (two tables) or dqtOutput3 (three),
// clear tableSearchFlag and return the buffer.
const unsigned char* deliverSegment(const unsigned char* set, int tables);
// Copy the 69 bytes that end with table t (four bytes, its id, its 64 values)
// into dqtOutput1, clear tableSearchFlag and return the buffer.
const unsigned char* deliverFrame(const unsigned char* set, int table);
// No match: tableSearchFlag back to 1, buffers untouched, the no-match address.
const unsigned char* deliverNothing();

enum class PatchedTwoTableRule {
    EitherTable, // either table agrees with its fingerprint
    FirstSet,    // the group's first two-table set, without comparing
};

struct SearchRules {
    // Two-table segment whose missing fingerprint the chooser repaired.
    PatchedTwoTableRule patchedTwoTable = PatchedTwoTableRule::EitherTable;
    // Some classes walk their three-table sets only while tableSearchFlag is 1.
    bool threeTablePassNeedsSearchFlag = false;
};

// The set search of one group at one prefix length, by globalState.dqtLength:
//   132: two-table sets, both tables agree (patched: as SearchRules says);
//   197: three-table sets, all three agree (fingerprintPatched3: any of three);
//    67: row dqtTableIndex against each table, two-table sets for index 0 and 1,
//        then three-table sets for index 0, 1 and 2; the frame of the first hit.
// A null group, another length, or a prefix length outside 1..25 finds nothing.
const unsigned char* searchGroup(const SetGroup* group, int prefixLength, SearchRules rules = {});

} // namespace quantsearch
