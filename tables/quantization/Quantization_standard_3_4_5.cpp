#include "Quantization_standard_3_4_5.h"

#include "GlobalState.h"
#include "SetSearch.h"
#include "Standard345Sets.h"

const unsigned char* Quantization_standard_3_4_5::MatchTables(int prefixLength)
{
    // A repaired two-table pair takes the group's first set without comparing,
    // and the three-table sets are walked only while nothing has matched.
    quantsearch::SearchRules rules;
    rules.patchedTwoTable = quantsearch::PatchedTwoTableRule::FirstSet;
    rules.threeTablePassNeedsSearchFlag = true;
    const quantsearch::SetGroup* group = quantsearch::findGroup(
        kStandard345SetsGroups, kStandard345SetsGroupCount, globalState.quantFingerprints[0][0]);
    return quantsearch::searchGroup(group, prefixLength, rules);
}
