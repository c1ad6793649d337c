#include "tables/quantization/Quantization_standard_15_21_50_others.h"

#include "state/GlobalState.h"
#include "tables/quantization/SetSearch.h"
#include "tables/quantization/generated/Quantization_standard_15_21_50_othersSets.h"

using namespace quantsearch;

const unsigned char* Quantization_standard_15_21_50_others::MatchTables(int prefixLength)
{
    const int v = globalState.quantFingerprints[0][0];
    const SetGroup* group = findGroup(kQuantization_standard_15_21_50_othersSetsGroups, kQuantization_standard_15_21_50_othersSetsGroupCount, v);
    if (!group || prefixLength < 1 || prefixLength > kFingerprintLength)
        return deliverNothing();

    SearchRules rules;
    if (globalState.dqtLength == 132) {
        if (v == 32) {
            // The stored pair's second table begins with 34, yet it is meant for
            // images whose second table begins with 33: only the first table is
            // compared, the second by its first value alone.
            const Fingerprints fp = Fingerprints::capture();
            for (int i = 0; i < group->twoTable.count; ++i) {
                const unsigned char* set = group->twoTable.set(i);
                if (tableAgrees(set, 0, fp.row[0], prefixLength) && fp.row[1][0] == 33)
                    return deliverSegment(set, 2);
            }
            return deliverNothing();
        }
        if (v == 33 || v == 80)
            rules.patchedTwoTable = PatchedTwoTableRule::FirstSet;
    }
    return searchGroup(group, prefixLength, rules);
}
