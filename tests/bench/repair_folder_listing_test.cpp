// repair_folder's listing names only what the run wrote: a result it lists
// without a file of this run (a thumbnail that does not decode, the main
// image of an invalid file) is marked right after its name with why, named
// on stderr and fails the run, and no file an earlier run left in the work
// folder stays under its name.

#include "tests/bench/RepairFolderTool.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::appSegment;
using testsupport::contentsBelow;
using testsupport::encodeJpeg;
using testsupport::readFile;
using testsupport::withSegments;
using testsupport::writeFile;

using repairfoldertool::kTool;
using repairfoldertool::ToolRun;

// A small progressive image whose frame claims 12000 x 12000: it scans and
// rebuilds, but nothing rebuilt from it decodes.
QByteArray undecodable()
{
    QByteArray image = testsupport::encodeProgressiveJpeg(64, 48);
    const qsizetype frame = image.indexOf("\xFF\xC2");
    if (frame >= 0)
        image.replace(frame + 5, 4, QByteArray("\x2E\xE0\x2E\xE0", 4));
    return image;
}

// A photo of the given size with two thumbnails in its EXIF block.
QByteArray photoWithThumbnails(int width, int height, const QByteArray& first, const QByteArray& second)
{
    return withSegments(encodeJpeg(width, height), {appSegment(0xE1, {first, second})});
}

class RepairFolderListing : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef HALVORA_REPAIR_FOLDER
        GTEST_SKIP() << "the benchmarks and tools are not built";
#endif
    }

    // Runs the tool over sources into work, behind prefix (strace) if given;
    // stdout is the listing's line for X.jpg.
    ToolRun run(const QString& sources, const QString& work, const QStringList& prefix = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp.path());
        if (!prefix.isEmpty())
            testsupport::forTracedChild(env);
        process.setProcessEnvironment(env);
        const QStringList args = prefix + QStringList{QString::fromLocal8Bit(kTool), sources, work};
        process.start(args.first(), args.mid(1));
        ToolRun r = repairfoldertool::finish(process);
        // The name, the time, then the results.
        r.out = r.out.trimmed().section(QStringLiteral(" ms  "), 1);
        return r;
    }

    // X.jpg holding photo, alone in a fresh source folder.
    QString sourcesHolding(const QByteArray& photo)
    {
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString sources = folders.back()->path();
        EXPECT_TRUE(writeFile(sources + "/X.jpg", photo));
        return sources;
    }

    // What photo, as X.jpg, gives repaired alone into a fresh work folder.
    QMap<QString, QByteArray> repairedAlone(const QByteArray& photo)
    {
        QTemporaryDir alone;
        const ToolRun r = run(sourcesHolding(photo), alone.path());
        EXPECT_NE(r.exitCode, -1);
        return contentsBelow(alone.path());
    }

    QTemporaryDir temp;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

// Another photo named X.jpg was repaired into the work folder before, with
// two thumbnails; a different X.jpg then goes into the same folder. Every
// name listed without a mark is a file of this run, byte for byte what the
// photo gives repaired alone; a name marked not written holds nothing, the
// earlier photo's file under it removed; the run names it and ends with
// status 1.
TEST_F(RepairFolderListing, ANameListedWithoutAMarkIsAFileThisRunWrote)
{
    const QByteArray earlier = photoWithThumbnails(200, 150, encodeJpeg(40, 30, 70), encodeJpeg(48, 36, 70));
    const QByteArray goodThumbnail = encodeJpeg(32, 24, 80);
    QByteArray cutBeforeScan = photoWithThumbnails(120, 90, goodThumbnail, encodeJpeg(36, 27, 80));
    cutBeforeScan.truncate(cutBeforeScan.lastIndexOf("\xFF\xDA"));
    const struct {
        const char* what;
        QByteArray photo;
        QString listed;
        QString err;
    } cases[] = {
        {"its second thumbnail does not decode", photoWithThumbnails(160, 120, goodThumbnail, undecodable()),
         "/X.jpg | /X_[T1].jpg | /X_[T2].jpg [not written: it does not decode]",
         "X.jpg: X_[T2].jpg not written: it does not decode\n"},
        {"its main image lacks its scan (invalid)", cutBeforeScan,
         "/X.jpg     (Invalid File) [not written: it lacks a marker a decoder needs] | /X_[T1].jpg | /X_[T2].jpg"
         "  [invalid]",
         "X.jpg: X.jpg not written: it lacks a marker a decoder needs\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        const ToolRun first = run(sourcesHolding(earlier), work.path());
        ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
        ASSERT_EQ(contentsBelow(work.path()).size(), 3);

        const ToolRun r = run(sourcesHolding(c.photo), work.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(r.out.toStdString(), c.listed.toStdString());
        const QMap<QString, QByteArray> alone = repairedAlone(c.photo);
        EXPECT_EQ(contentsBelow(work.path()), alone) << QStringList(alone.keys()).join(", ").toStdString();
    }
}

// The tests that run the tool under strace: a CTest test of their own,
// which shows as skipped where strace is missing.
class RepairFolderListingTraced : public RepairFolderListing {
};

// The earlier photo's file under a name this run lists without writing
// cannot be removed (the removal fails, injected by strace): the mark and
// stderr say so, and the file stays.
TEST_F(RepairFolderListingTraced, AnEarlierFileThatCannotBeRemovedIsNamed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    QTemporaryDir work;
    ASSERT_EQ(run(sourcesHolding(photoWithThumbnails(200, 150, encodeJpeg(40, 30), encodeJpeg(48, 36))), work.path())
                  .exitCode,
              0);
    const QString second = work.path() + "/Thumbnail Repaired/X_[T2].jpg";
    const QByteArray earlierSecond = readFile(second);
    ASSERT_FALSE(earlierSecond.isEmpty());

    const ToolRun r = run(sourcesHolding(photoWithThumbnails(160, 120, encodeJpeg(32, 24), undecodable())),
                          work.path(),
                          {"strace", "-f", "-qq", "-o", "/dev/null", "-P", second, "-e", "trace=unlink,unlinkat", "-e",
                           "inject=unlink,unlinkat:error=EACCES"});
    const QString why = "it does not decode; the file an earlier run left under its name could not be removed: "
                        "permission denied";
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), ("X.jpg: X_[T2].jpg not written: " + why + "\n").toStdString());
    EXPECT_TRUE(r.out.endsWith("/X_[T2].jpg [not written: " + why + "]")) << r.out.toStdString();
    EXPECT_EQ(readFile(second), earlierSecond);
}

// The same for a main image: an earlier run's X.jpg under the name of a
// photo whose main image is not written (it lacks its scan) cannot be
// removed. The name is told on stderr with why, and the run ends with
// status 1.
TEST_F(RepairFolderListingTraced, AnEarlierMainImageThatCannotBeRemovedIsNamed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    QTemporaryDir work;
    ASSERT_EQ(run(sourcesHolding(encodeJpeg(200, 150)), work.path()).exitCode, 0);
    const QString main = work.path() + "/X.jpg";
    const QByteArray earlier = readFile(main);
    ASSERT_FALSE(earlier.isEmpty());

    QByteArray cutBeforeScan = encodeJpeg(120, 90);
    cutBeforeScan.truncate(cutBeforeScan.lastIndexOf("\xFF\xDA"));
    // By its path, or by its name in the work folder opened as a descriptor.
    const ToolRun r = run(sourcesHolding(cutBeforeScan), work.path(),
                          {"strace", "-f", "-qq", "-o", "/dev/null", "-P", main, "-P", work.path(), "-e",
                           "trace=unlink,unlinkat", "-e", "inject=unlink,unlinkat:error=EACCES"});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList told = r.err.split('\n').filter(QRegularExpression("^X\\.jpg: .*X\\.jpg.*permission denied"));
    EXPECT_EQ(told.size(), 1) << r.err.toStdString();
    EXPECT_EQ(readFile(main), earlier);
}

} // namespace
