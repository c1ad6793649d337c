// SaveFile::AppendResult: the result list and its display names, in call order.

#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "engine/RunState.h"
#include "engine/SaveFile.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultList, AppendsRecordsAndNamesInCallOrder)
{
    GlobalState& g = globalState;
    runstate::clearResults();
    // The tail is set to null so the first append has no record to link after and must start the
    // list.
    g.resultTail = nullptr;

    SaveFile save;
    // A first record is both head and tail; the save remembers it as firstResult, and newResult
    // stays null until a record is linked after another.
    save.AppendResult(g.resultHead, g.resultTail, "/w/photo.jpg", "/photo.jpg    (Invalid File)", 1, 1, 3,
                      StatusInvalidFile, 0);
    ASSERT_NE(g.resultHead, nullptr);
    EXPECT_EQ(g.resultHead, g.resultTail);
    EXPECT_EQ(save.firstResult, g.resultHead);
    EXPECT_EQ(save.newResult, nullptr);

    RepairResult* first = g.resultHead;
    // A second record is linked after the old tail: prevResult holds that tail, newResult the
    // record just made, and firstResult is cleared, while the head stays put.
    save.AppendResult(g.resultHead, g.resultTail, "/w/Thumbnail Repaired///photo_[T1].jpg", "/photo_[T1].jpg", 2, 2,
                      3, StatusInvalidFile, 1);
    EXPECT_EQ(save.firstResult, nullptr);
    EXPECT_EQ(save.prevResult, first);
    EXPECT_EQ(save.newResult, g.resultTail);
    EXPECT_EQ(first->next, g.resultTail);
    EXPECT_EQ(g.resultHead, first);

    // Each argument lands in its own field in call order, and the new tail's next is null, ending
    // the list.
    const RepairResult* second = g.resultTail;
    EXPECT_EQ(second->outputPath, QStringLiteral("/w/Thumbnail Repaired///photo_[T1].jpg"));
    EXPECT_EQ(second->displayName, QStringLiteral("/photo_[T1].jpg"));
    EXPECT_EQ(second->rowNumber, 2);
    EXPECT_EQ(second->indexInFile, 2);
    EXPECT_EQ(second->namesBuilt, 3);
    EXPECT_EQ(second->status, StatusInvalidFile);
    EXPECT_EQ(second->fromEmbeddedStream, 1);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(g.resultNames, QStringList({"/photo.jpg    (Invalid File)", "/photo_[T1].jpg"}));

    // A freed list with a stale tail starts again from the head.
    enginelist::free(g.resultHead, g.resultCursor);
    save.AppendResult(g.resultHead, g.resultTail, "/w/b.jpg", "/b.jpg", 3, 1, 1, StatusRepaired, 0);
    EXPECT_EQ(g.resultHead, g.resultTail);
    EXPECT_EQ(g.resultHead->displayName, QStringLiteral("/b.jpg"));
    runstate::clearResults();
}

} // namespace
