// sourcesteps::beginSource and sourcesteps::endSource: what one source left
// in the run-state record is gone before the next one starts.

#include "engine/SourceSteps.h"
#include "engine/jpg_repair.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::writeFile;

// Leaves in the record what a scanned and repaired source leaves behind.
void leaveASourceBehind(const QString& openFile)
{
    // Every field below gets a value other than the one expectNothingOfTheSourceLeft expects, so
    // any field a step fails to reset shows up as a failure; tableSearchFlag is set to 0 because
    // its expected reset value is 1.
    GlobalState& g = globalState;
    enginelist::append(g.segmentHead, g.segmentTail, new SegmentRecord);
    enginelist::append(g.streamSegmentHead, g.streamSegmentTail, new SegmentRecord);
    enginelist::append(g.badMarkerHead, g.badMarkerTail, new BadMarkerNode);
    // A real open stream, so the step has an actual file to release before currentFile can read as
    // null; the caller writes the file first so this fopen succeeds.
    g.currentFile = fopen(openFile.toUtf8().constData(), "rb");
    g.fileSize = 1234;
    g.sosOffset = 99;
    g.sofTableSelector3 = 2;
    g.appendedImageFound = g.embeddedJpegFound = g.multiStreamFile = g.restoreFileSize = 1;
    g.thumbnailPass = 2;
    g.tableSearchFlag = 0;
    g.dhtSegmentCount = 3;
    g.quantFingerprints[2][7] = 5;
    // These names are what tells the two steps apart: beginSource must keep the source's path and
    // name, while endSource must clear every one of them.
    g.sourcePath = QStringLiteral("/photos/a.jpg");
    g.sourceName = QStringLiteral("/a.jpg");
    g.outputPath = QStringLiteral("/work/a.jpg");
    g.thumbPath1 = QStringLiteral("/work/Thumbnail Repaired/a_[T1].jpg");
    g.thumbName1 = QStringLiteral("/a_[T1].jpg");
    g.tempFilePath = QStringLiteral("/tmp/Corvane/temp.jpg");
    g.rebuiltTempPath = QStringLiteral("/tmp/Corvane/rebuilt.jpg");
    g.copyLength = 4321;
}

// Checks the fields that both beginSource and endSource must clear; the names and copyLength are
// left to each test, since the two steps treat them differently.
void expectNothingOfTheSourceLeft()
{
    const GlobalState& g = globalState;
    EXPECT_EQ(g.segmentHead, nullptr);
    EXPECT_EQ(g.streamSegmentHead, nullptr);
    EXPECT_EQ(g.badMarkerHead, nullptr);
    EXPECT_EQ(g.currentFile, nullptr);
    EXPECT_EQ(g.fileSize, 0);
    EXPECT_EQ(g.sosOffset, 0);
    EXPECT_EQ(g.sofTableSelector3, 0);
    // Each of the four flags was set to 1, so any one left set makes the sum non-zero.
    EXPECT_EQ(g.appendedImageFound + g.embeddedJpegFound + g.multiStreamFile + g.restoreFileSize, 0);
    EXPECT_EQ(g.thumbnailPass, 0);
    // The reset value of this flag is 1, not 0.
    EXPECT_EQ(g.tableSearchFlag, 1);
    EXPECT_EQ(g.dhtSegmentCount, 0);
    EXPECT_EQ(g.quantFingerprints[2][7], 0);
}

TEST(SourceSteps, BeginClearsTheEarlierSourceButKeepsTheNamesOfTheNewOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("x"), "x"));
    leaveASourceBehind(dir.filePath("x"));
    // leaveASourceBehind stands in for the previous source, whose leftovers this step must clear.
    sourcesteps::beginSource();
    expectNothingOfTheSourceLeft();
    // The caller has named the source it is about to repair.
    EXPECT_EQ(globalState.sourcePath, QStringLiteral("/photos/a.jpg"));
    EXPECT_EQ(globalState.sourceName, QStringLiteral("/a.jpg"));
    // Releases this test's open file and names so they do not reach later tests.
    sourcesteps::endSource();
}

TEST(SourceSteps, EndFreesTheSourceAndClearsItsNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("x"), "x"));
    leaveASourceBehind(dir.filePath("x"));
    sourcesteps::endSource();
    expectNothingOfTheSourceLeft();
    const GlobalState& g = globalState;
    for (const QString* name : {&g.sourcePath, &g.sourceName, &g.outputPath, &g.thumbPath1, &g.thumbName1,
                                &g.tempFilePath, &g.rebuiltTempPath})
        EXPECT_TRUE(name->isEmpty()) << name->toStdString();
    EXPECT_EQ(g.copyLength, 0);

    sourcesteps::endSource(); // twice in a row is harmless
    // The second call must leave the cleared state just as the first one left it.
    expectNothingOfTheSourceLeft();
}

} // namespace
