/*
 * Serves first value 2. It finds that value's group and runs the shared set search with default
 * rules; when no group exists, the search finds nothing.
 */
#include "tables/quantization/Quantization_standard_02.h"

#include "state/GlobalState.h"
#include "tables/quantization/SetSearch.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"

const unsigned char* Quantization_standard_02::MatchTables(int prefixLength)
{
    const quantsearch::SetGroup* group = quantsearch::findGroup(
        kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount, globalState.quantFingerprints[0][0]);
    return quantsearch::searchGroup(group, prefixLength);
}
