#include "Quantization_standard_6_8_9_10_12.h"

#include "GlobalState.h"
#include "SetSearch.h"
#include "Standard689Sets.h"

const unsigned char* Quantization_standard_6_8_9_10_12::MatchTables(int prefixLength)
{
    const int firstValue = globalState.quantFingerprints[0][0];
    quantsearch::SearchRules rules;
    // A repaired two-table pair takes the first set of group 6, 8 or 9 without
    // comparing; groups 16 and 18 accept a set when either table agrees.
    if (firstValue == 6 || firstValue == 8 || firstValue == 9)
        rules.patchedTwoTable = quantsearch::PatchedTwoTableRule::FirstSet;
    rules.threeTablePassNeedsSearchFlag = true;
    const quantsearch::SetGroup* group =
        quantsearch::findGroup(kStandard689SetsGroups, kStandard689SetsGroupCount, firstValue);
    return quantsearch::searchGroup(group, prefixLength, rules);
}
