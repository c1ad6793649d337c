#include "Quantization_standard_02.h"

#include "GlobalState.h"
#include "SetSearch.h"
#include "Standard02Sets.h"

const unsigned char* Quantization_standard_02::MatchTables(int prefixLength)
{
    const quantsearch::SetGroup* group = quantsearch::findGroup(
        kStandard02SetsGroups, kStandard02SetsGroupCount, globalState.quantFingerprints[0][0]);
    return quantsearch::searchGroup(group, prefixLength);
}
