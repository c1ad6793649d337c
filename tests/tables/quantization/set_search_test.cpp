// The set search every set class runs: calls outside its range find nothing
// and touch no output.

#include "tests/tables/quantization/QuantTestSupport.h"
#include "tables/quantization/generated/Quantization_standard_02Sets.h"

using namespace quanttest;

namespace {

// Family for the group-2 sets searched below.
const Family kSets02{kQuantization_standard_02SetsGroups, kQuantization_standard_02SetsGroupCount};

} // namespace

TEST(QuantizationSetSearch, OutOfRangeCallsFindNothing)
{
    const quantsearch::SetGroup* group = &kSets02.group(2);
    struct Case {
        const char* name;
        const quantsearch::SetGroup* group;
        int dqtLength;
        int prefixLength;
    };
    // Prefixes 0 and 26 lie on either side of the 1..25 the other tests use. A null group and
    // lengths below 67 make up the other out-of-range calls.
    const Case cases[] = {{"prefix 0", group, 132, 0},     {"prefix 26", group, 132, 26},
                          {"no group", nullptr, 132, 25}, {"length 66", group, 66, 1},
                          {"length 0", group, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshState();
        // Cleared first so that the expected 1 shows the search itself set the flag.
        globalState.tableSearchFlag = 0;
        const Row r = rowFrom({2}, 2);
        setRows(r, r, r);
        globalState.dqtLength = c.dqtLength;
        // Called through searchGroup directly, bypassing any set class and the chooser.
        EXPECT_EQ(quantsearch::searchGroup(c.group, c.prefixLength), globalState.noMatchAddress());
        EXPECT_EQ(globalState.tableSearchFlag, 1);
        EXPECT_EQ(output2(), untouched(134));
    }
}
