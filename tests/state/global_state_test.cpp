// The run-state record as it starts: every member zero but the table search flag.

#include "state/GlobalState.h"

#include <gtest/gtest.h>

TEST(RunStateRecord, FreshRecordStartsZeroExceptSearchFlag)
{
    GlobalState fresh;
    EXPECT_EQ(fresh.tableSearchFlag, 1);
    EXPECT_EQ(fresh.stopRequested.load(), 0);
    EXPECT_EQ(fresh.resultCount.load(), 0);
    EXPECT_EQ(fresh.segmentHead, nullptr);
    EXPECT_EQ(fresh.currentFile, nullptr);
    EXPECT_TRUE(fresh.resultNames.isEmpty());
    EXPECT_TRUE(fresh.sourcePath.isEmpty());
    EXPECT_EQ(fresh.noMatch, 0);
    EXPECT_EQ(fresh.dhtOutput[499], 0);
}
