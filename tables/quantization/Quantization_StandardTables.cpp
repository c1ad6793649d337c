#include "Quantization_StandardTables.h"

#include "GlobalState.h"
#include "SetSearch.h"
#include "StandardTablesSets.h"

const unsigned char* Quantization_StandardTables::MatchTables(int prefixLength)
{
    if (globalState.tableSearchFlag != 1)
        return quantsearch::deliverNothing();
    // The set has no groups: the chooser sends it first value 1 only, and it
    // does not look at the first value again.
    return quantsearch::searchGroup(&kStandardTablesSetsGroups[0], prefixLength);
}
