#include "tables/quantization/Quantization_StandardTables.h"

#include "state/GlobalState.h"
#include "tables/quantization/SetSearch.h"
#include "tables/quantization/generated/Quantization_StandardTablesSets.h"

const unsigned char* Quantization_StandardTables::MatchTables(int prefixLength)
{
    if (globalState.tableSearchFlag != 1)
        return quantsearch::deliverNothing();
    // The set has no groups: the chooser sends it first value 1 only, and it
    // does not look at the first value again.
    return quantsearch::searchGroup(&kQuantization_StandardTablesSetsGroups[0], prefixLength);
}
