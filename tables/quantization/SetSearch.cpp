/*
 * Runs the set search shared by the quantization set classes. searchGroup copies the fingerprints,
 * then picks the two-table, three-table or one-table path by dqtLength. Each path applies one
 * compare rule over a run in stored order, so the first passing set wins. Each path ends in a
 * deliver function, the only code here that writes tableSearchFlag or the output buffers.
 */
#include "tables/quantization/SetSearch.h"

#include "state/GlobalState.h"

#include <cstring>

namespace quantsearch {

const SetGroup* findGroup(const SetGroup* groups, int groupCount, int firstValue)
{
    // This is a linear scan, so only the first group with a given value can ever be returned.
    for (int i = 0; i < groupCount; ++i)
        if (groups[i].firstValue == firstValue)
            return &groups[i];
    return nullptr;
}

Fingerprints Fingerprints::capture()
{
    Fingerprints fp;
    // Copies the three 25-value rows in one block.
    std::memcpy(fp.row, globalState.quantFingerprints, sizeof fp.row);
    return fp;
}

bool tableAgrees(const unsigned char* set, int table, const unsigned char* row, int prefixLength)
{
    // The +1 skips the id byte so the row lines up with the table's values. For table 1 at prefix
    // 3, tableIdOffset gives 69, so set bytes 70 to 72 are compared with row values 0 to 2.
    return std::memcmp(set + tableIdOffset(table) + 1, row, prefixLength) == 0;
}

namespace {

template <typename Rule>
int firstPassing(const SetRun& run, Rule passes)
{
    // An empty run returns -1 without calling the rule.
    for (int i = 0; i < run.count; ++i)
        if (passes(run.set(i)))
            return i;
    return -1;
}

} // namespace

int firstBothTables(const SetRun& run, const Fingerprints& fp, int n)
{
    return firstPassing(run, [&](const unsigned char* s) {
        // Used for an unrepaired two-table segment.
        return tableAgrees(s, 0, fp.row[0], n) && tableAgrees(s, 1, fp.row[1], n);
    });
}

int firstEitherTable(const SetRun& run, const Fingerprints& fp, int n)
{
    return firstPassing(run, [&](const unsigned char* s) {
        // Used for a repaired pair when the class keeps the EitherTable rule.
        return tableAgrees(s, 0, fp.row[0], n) || tableAgrees(s, 1, fp.row[1], n);
    });
}

int firstAllThree(const SetRun& run, const Fingerprints& fp, int n)
{
    return firstPassing(run, [&](const unsigned char* s) {
        // Used for a three-table segment unless fingerprintPatched3 is 1.
        return tableAgrees(s, 0, fp.row[0], n) && tableAgrees(s, 1, fp.row[1], n)
            && tableAgrees(s, 2, fp.row[2], n);
    });
}

int firstAnyOfThree(const SetRun& run, const Fingerprints& fp, int n)
{
    return firstPassing(run, [&](const unsigned char* s) {
        return tableAgrees(s, 0, fp.row[0], n) || tableAgrees(s, 1, fp.row[1], n)
            || tableAgrees(s, 2, fp.row[2], n);
    });
}

TableHit firstOneTable(const SetRun& run, const unsigned char* row, int n)
{
    // Sets form the outer loop, so an earlier set wins even if only its last table agrees. Within
    // a set, table 0 is tried first. When nothing agrees, the hit keeps -1 for both fields.
    for (int i = 0; i < run.count; ++i)
        for (int t = 0; t < run.tables; ++t)
            if (tableAgrees(run.set(i), t, row, n))
                return {i, t};
    return {};
}

const unsigned char* deliverSegment(const unsigned char* set, int tables)
{
    // Any count other than 3 is taken as two tables and copies 134 bytes.
    unsigned char* out = tables == 3 ? globalState.dqtOutput3 : globalState.dqtOutput2;
    std::memcpy(out, set, tables == 3 ? kThreeTableSetSize : kTwoTableSetSize);
    globalState.tableSearchFlag = 0;
    return out;
}

const unsigned char* deliverFrame(const unsigned char* set, int table)
{
    // The frame starts four bytes before the table's id byte: for table 0 the
    // set's own marker and length, for a later table the tail of the one before.
    std::memcpy(globalState.dqtOutput1, set + tableIdOffset(table) - 4, kFrameSize);
    // A flag of 0 is what stops the prefix loop in Quantization::MatchTables.
    globalState.tableSearchFlag = 0;
    return globalState.dqtOutput1;
}

const unsigned char* deliverNothing()
{
    globalState.tableSearchFlag = 1;
    return globalState.noMatchAddress();
}

namespace {

const unsigned char* searchTwoTables(const SetGroup& group, const Fingerprints& fp, int n,
                                     SearchRules rules)
{
    const SetRun& run = group.twoTable;
    int hit = -1;
    // With the FirstSet rule, an empty run still finds nothing.
    if (globalState.fingerprintPatched == 1) {
        if (rules.patchedTwoTable == PatchedTwoTableRule::FirstSet)
            hit = run.count > 0 ? 0 : -1;
        else
            hit = firstEitherTable(run, fp, n);
    } else {
        hit = firstBothTables(run, fp, n);
    }
    return hit >= 0 ? deliverSegment(run.set(hit), 2) : deliverNothing();
}

const unsigned char* searchThreeTables(const SetGroup& group, const Fingerprints& fp, int n,
                                       SearchRules rules)
{
    // With this rule, a pass made while the flag is not 1 compares nothing and ends through
    // deliverNothing.
    if (rules.threeTablePassNeedsSearchFlag && globalState.tableSearchFlag != 1)
        return deliverNothing();
    const SetRun& run = group.threeTable;
    int hit = globalState.fingerprintPatched3 == 1 ? firstAnyOfThree(run, fp, n)
                                                   : firstAllThree(run, fp, n);
    return hit >= 0 ? deliverSegment(run.set(hit), 3) : deliverNothing();
}

const unsigned char* searchOneTable(const SetGroup& group, const Fingerprints& fp, int n,
                                    SearchRules rules)
{
    // dqtTableIndex picks the row. Any index outside 0 to 2 finds nothing.
    const int index = globalState.dqtTableIndex;
    if (index < 0 || index > 2)
        return deliverNothing();
    const unsigned char* row = fp.row[index];
    // Index 2 searches only the three-table sets.
    if (index <= 1) {
        TableHit hit = firstOneTable(group.twoTable, row, n);
        if (hit.found())
            return deliverFrame(group.twoTable.set(hit.position), hit.table);
    }
    // Applies the same flag rule as the three-table path, between the two runs.
    if (rules.threeTablePassNeedsSearchFlag && globalState.tableSearchFlag != 1)
        return deliverNothing();
    TableHit hit = firstOneTable(group.threeTable, row, n);
    if (hit.found())
        return deliverFrame(group.threeTable.set(hit.position), hit.table);
    return deliverNothing();
}

} // namespace

const unsigned char* searchGroup(const SetGroup* group, int prefixLength, SearchRules rules)
{
    // Rows hold 25 values; any other prefix length would compare past them.
    if (!group || prefixLength < 1 || prefixLength > kFingerprintLength)
        return deliverNothing();
    // All comparisons in this call use this copy.
    const Fingerprints fp = Fingerprints::capture();
    switch (globalState.dqtLength) {
    case 132:
        return searchTwoTables(*group, fp, prefixLength, rules);
    case 197:
        return searchThreeTables(*group, fp, prefixLength, rules);
    case 67:
        return searchOneTable(*group, fp, prefixLength, rules);
    default:
        return deliverNothing();
    }
}

} // namespace quantsearch
