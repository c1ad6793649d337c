// Writes that fail part way (a full disk, stood in for by the process's file
// size limit): the image is no result, nothing cut off is kept, and the
// failure names the file and the reason.

#include "devsupport/LargeJpeg.h"
#include "devsupport/RepairSource.h"
#include "engine/RepairSteps.h"
#include "engine/ScratchFiles.h"
#include "platform/FailureReason.h"
#include "state/EngineLists.h"
#include "state/GlobalState.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>

namespace {

using testsupport::filesBelow;

class WriteCut : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::startRepairPass();
        sources = sourceDir.path() + "/";
        work = workDir.path() + "/";
    }
    void TearDown() override
    {
        enginelist::free(globalState.resultHead, globalState.resultCursor);
        globalState.writeFailures.clear();
    }

    // Repairs the source with every write past limit bytes refused.
    void repairWithin(const QString& name, int64_t limit)
    {
        testsupport::FileSizeLimit cut(limit);
        devsupport::repairSource(sources + name, work);
    }

    // The photo is no result, no file of it is left anywhere, and the one
    // failure names it with a full disk as the reason.
    void expectReportedAndNothingKept(const QString& name)
    {
        const GlobalState& g = globalState;
        EXPECT_TRUE(g.resultNames.isEmpty()) << g.resultNames.join(", ").toStdString();
        EXPECT_EQ(g.resultHead, nullptr);
        ASSERT_EQ(g.writeFailures.size(), 1);
        EXPECT_EQ(g.writeFailures[0].fileName, name);
        EXPECT_EQ(g.writeFailures[0].reason, platform::failureReason(ENOSPC));
        EXPECT_EQ(filesBelow(work), QStringList());
        EXPECT_EQ(filesBelow(repairsteps::scratchFolder()), QStringList());
    }

    QTemporaryDir sourceDir;
    QTemporaryDir workDir;
    QString sources;
    QString work;
};

TEST_F(WriteCut, OutputCutShortIsNotKept)
{
    const QByteArray photo = testsupport::encodeJpeg(400, 300);
    ASSERT_GT(photo.size(), 8192);
    ASSERT_TRUE(testsupport::writeFile(sources + "photo.jpg", photo));

    repairWithin("photo.jpg", 4096);

    expectReportedAndNothingKept("photo.jpg");
}

// A rebuild larger than the scratch files' memory goes to the disk; cut
// there, it still decodes (a premature end is only a warning), and the
// output, exactly as long as the cut rebuild, fits under the same limit.
TEST_F(WriteCut, ScratchCutShortIsNotTakenForTheImage)
{
    ASSERT_TRUE(largejpeg::write(sources + "big.jpg", 4000, 3000, 100));
    ASSERT_GT(QFileInfo(sources + "big.jpg").size(), scratchfiles::kMemoryLimit);

    repairWithin("big.jpg", scratchfiles::kMemoryLimit + (512 << 10));

    expectReportedAndNothingKept("big.jpg");
}

TEST_F(WriteCut, FailuresAreReasonsAUserReads)
{
    EXPECT_EQ(platform::failureReason(EFBIG), platform::failureReason(ENOSPC));
    EXPECT_EQ(platform::failureReason(EROFS), "the disk is read-only");
    EXPECT_EQ(platform::failureReason(EACCES), "permission denied");
    EXPECT_EQ(platform::failureReason(ENOENT), "No such file or directory");
}

} // namespace
