#include "tables/quantization/Quantization_standard_6_8_9_10_12.h"

#include "state/GlobalState.h"
#include "tables/quantization/SetSearch.h"
#include "tables/quantization/generated/Quantization_standard_6_8_9_10_12Sets.h"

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
        quantsearch::findGroup(kQuantization_standard_6_8_9_10_12SetsGroups, kQuantization_standard_6_8_9_10_12SetsGroupCount, firstValue);
    return quantsearch::searchGroup(group, prefixLength, rules);
}
