// Writing a rebuilt image into the work folder: only a whole copy ever takes
// the output's name. A source inside the scratch folder is never worked on.

#include "engine/RepairSteps.h"
#include "engine/ScratchFiles.h"
#include "engine/SaveFile.h"
#include "engine/jpg_repair.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

namespace {

using repairsteps::Copy;
using testsupport::readFile;
using testsupport::writeFile;

class WriteOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetRunState();
        ASSERT_TRUE(QDir().mkpath(work()));
        globalState.sourcePath = dir.filePath("source.jpg");
        ASSERT_TRUE(writeFile(globalState.sourcePath, image));
    }
    void TearDown() override { testsupport::resetRunState(); }
    QString work() const { return dir.filePath("work"); }
    QStringList workEntries() const
    {
        return QDir(work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const QByteArray image = testsupport::encodeJpeg(32, 24);
};

TEST_F(WriteOutput, AWholeRebuiltImageTakesTheOutputsName)
{
    globalState.rebuiltTempPath = dir.filePath("rebuilt.jpg");
    ASSERT_TRUE(writeFile(globalState.rebuiltTempPath, image));
    SaveFile save;
    EXPECT_TRUE(repairsteps::writeOutput(save, work() + "/photo.jpg", Copy::Whole).succeeded());
    EXPECT_EQ(readFile(work() + "/photo.jpg"), image);
    EXPECT_EQ(workEntries().join(", ").toStdString(), "photo.jpg");
}

// An output written earlier in the pass is never replaced, whatever the
// naming asks: the second write to its path fails (EEXIST) and leaves it as
// it was. A file an earlier pass left there is replaced as ever.
TEST_F(WriteOutput, AnOutputOfThisPassIsNeverReplaced)
{
    globalState.rebuiltTempPath = dir.filePath("rebuilt.jpg");
    ASSERT_TRUE(writeFile(globalState.rebuiltTempPath, image));
    SaveFile save;
    const QString output = work() + "/photo.jpg";
    ASSERT_TRUE(repairsteps::writeOutput(save, output, Copy::Whole).succeeded());

    const QByteArray other = testsupport::encodeJpeg(24, 32);
    ASSERT_TRUE(writeFile(globalState.rebuiltTempPath, other));
    // The same file under another spelling of its path.
    for (const QString& path : {output, work() + "//photo.jpg"}) {
        const platform::IoOutcome again = repairsteps::writeOutput(save, path, Copy::Whole);
        EXPECT_FALSE(again.succeeded());
        EXPECT_EQ(again.error, EEXIST);
        EXPECT_EQ(readFile(output), image);
        EXPECT_EQ(workEntries().join(", ").toStdString(), "photo.jpg");
    }

    runstate::reset(runstate::Pass::Running);
    EXPECT_TRUE(repairsteps::writeOutput(save, output, Copy::Whole).succeeded());
    EXPECT_EQ(readFile(output), other);
}

// A rebuilt image whose every read fails (a folder stands under its name: it
// opens, has a size, and yields no byte): the copy comes out short, and the
// short copy must not pass for the image.
TEST_F(WriteOutput, ARebuiltImageThatCannotBeReadWholeIsNeverRenamedIntoPlace)
{
    globalState.rebuiltTempPath = dir.filePath("rebuilt.jpg");
    ASSERT_TRUE(QDir().mkpath(globalState.rebuiltTempPath));
    const qint64 size = QFileInfo(globalState.rebuiltTempPath).size();
    ASSERT_GT(size, 0) << "this file system gives folders no size";
    globalState.copyLength = size;
    for (Copy copy : {Copy::Whole, Copy::ExtractionLength}) {
        SCOPED_TRACE(copy == Copy::Whole ? "whole" : "extraction length");
        SaveFile save;
        const platform::IoOutcome outcome = repairsteps::writeOutput(save, work() + "/photo.jpg", copy);
        EXPECT_FALSE(outcome.succeeded());
        EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(", ").toStdString();
    }
}

// A rebuilt image that shrank after it was written (cut on the disk behind
// the scratch file's back): every read works, but fewer bytes come than the
// image has. The short copy must not pass for the image either.
TEST_F(WriteOutput, ARebuiltImageShorterThanItsRecordedSizeIsNeverRenamedIntoPlace)
{
    // Larger than a scratch file keeps in memory, so it lives on the disk.
    globalState.rebuiltTempPath = dir.filePath("scratch/rebuilt.jpg");
    const QByteArray rebuilt(int(scratchfiles::kMemoryLimit) + 4096, 'r');
    FILE* out = scratchfiles::rewrite(globalState.rebuiltTempPath).file;
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(rebuilt.constData(), 1, size_t(rebuilt.size()), out), size_t(rebuilt.size()));
    ASSERT_EQ(fclose(out), 0);
    ASSERT_EQ(QFileInfo(globalState.rebuiltTempPath).size(), rebuilt.size());
    ASSERT_EQ(::truncate(QFile::encodeName(globalState.rebuiltTempPath).constData(), rebuilt.size() / 2), 0);

    SaveFile save;
    const platform::IoOutcome outcome = repairsteps::writeOutput(save, work() + "/photo.jpg", Copy::Whole);
    scratchfiles::discardAll();
    EXPECT_EQ(outcome.error, EIO);
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(", ").toStdString();
}

// The drivers wipe the scratch folder after every source, so a source inside
// it is never worked on: it is refused as unreadable and stays as it was.
TEST(ScratchFolder, ASourceInsideItIsRefusedAndKept)
{
    testsupport::resetRunState();
    const QString scratch = repairsteps::scratchFolder();
    ASSERT_FALSE(scratch.isEmpty());
    ASSERT_TRUE(QDir().mkpath(scratch + "inside"));
    const QString source = scratch + "inside/photo.jpg";
    const QByteArray photo = testsupport::encodeJpeg(32, 24);
    ASSERT_TRUE(writeFile(source, photo));
    QTemporaryDir work;
    globalState.sourcePath = source;
    globalState.sourceName = QStringLiteral("/photo.jpg");
    globalState.workFolder = work.path() + "/";

    jpg_repair().RepairFile(source);
    EXPECT_EQ(globalState.sourceRead.error, EPERM);
    EXPECT_EQ(readFile(source), photo);
    EXPECT_TRUE(testsupport::filesBelow(work.path()).isEmpty());
    EXPECT_EQ(globalState.resultHead, nullptr);
    QDir(scratch + "inside").removeRecursively();
    testsupport::resetRunState();
}

} // namespace
