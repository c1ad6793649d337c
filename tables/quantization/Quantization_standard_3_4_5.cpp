#include "tables/quantization/Quantization_standard_3_4_5.h"

#include "state/GlobalState.h"
#include "tables/quantization/SetSearch.h"
#include "tables/quantization/generated/Quantization_standard_3_4_5Sets.h"

const unsigned char* Quantization_standard_3_4_5::MatchTables(int prefixLength)
{
    // A repaired two-table pair takes the group's first set without comparing,
    // and the three-table sets are walked only while nothing has matched.
    quantsearch::SearchRules rules;
    rules.patchedTwoTable = quantsearch::PatchedTwoTableRule::FirstSet;
    rules.threeTablePassNeedsSearchFlag = true;
    const quantsearch::SetGroup* group = quantsearch::findGroup(
        kQuantization_standard_3_4_5SetsGroups, kQuantization_standard_3_4_5SetsGroupCount, globalState.quantFingerprints[0][0]);
    return quantsearch::searchGroup(group, prefixLength, rules);
}
