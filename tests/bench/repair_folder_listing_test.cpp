// repair_folder's listing names only what the run wrote: a result it lists
// without a file of this run (a thumbnail that does not decode, the main
// image of an invalid file) is marked right after its name with why, named
// on stderr and fails the run, and no file an earlier run left in the work
// folder stays under a name the run meant to write, whatever failed.

#include "tests/bench/RepairFolderTool.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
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

    // Runs the tool over sources into work, behind prefix (strace) if given,
    // with no file written past fileSizeLimit bytes if given; stdout is the
    // listing's line for X.jpg.
    ToolRun run(const QString& sources, const QString& work, const QStringList& prefix = {},
                int64_t fileSizeLimit = -1)
    {
        QProcess process;
        process.setChildProcessModifier([fileSizeLimit] { testsupport::startChildAsFromALoginShell(fileSizeLimit); });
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
        // The tool's own statuses; any other is a crash's or a sanitizer's.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << " " << r.err.toStdString();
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
        {"its second thumbnail does not decode", photoWithThumbnails(160, 120, goodThumbnail, testsupport::undecodableJpeg()),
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

// Another photo named X.jpg, with two thumbnails, was repaired into the work
// folder before; a different X.jpg then goes into it and one step fails. Every
// name the run meant to write holds its own image or nothing: the earlier
// photo's file under it is removed, a thumbnail is tried whatever became of
// the main image, and each mark says what became of its name. A removal that
// fails is named, and its file stays.
TEST_F(RepairFolderListing, ANameTheRunMeantToWriteHoldsNothingOfAnEarlierRun)
{
    const QByteArray earlier = photoWithThumbnails(200, 150, encodeJpeg(40, 30, 70), encodeJpeg(48, 36, 70));
    const QByteArray photo = photoWithThumbnails(400, 300, encodeJpeg(32, 24, 80), encodeJpeg(36, 27, 80));
    const QMap<QString, QByteArray> alone = repairedAlone(photo);
    const QString main = "X.jpg", first = "Thumbnail Repaired/X_[T1].jpg", second = "Thumbnail Repaired/X_[T2].jpg";
    ASSERT_EQ(alone.keys(), QStringList({first, second, main}));
    const bool traced = !QStandardPaths::findExecutable("strace").isEmpty();
    // The main image is far larger than this, each thumbnail far smaller.
    const int64_t belowMain = 8 * 1024;
    ASSERT_GT(alone.value(main).size(), belowMain);
    const QString noSpace = "X.jpg not written: no space left on the disk";
    const QString unreadable = "not written: cannot be read: input/output error";
    const QString notRemoved = "; the file an earlier run left under its name could not be removed: permission denied";
    // What an injected call names: strace fails it only there.
    enum class Traced { AnyFile, TheSource, TheWorkFolder };
    const struct {
        const char* what;
        bool needsStrace;
        int64_t fileSizeLimit;
        // What strace injects: the call, what it names and the call's number.
        QString call;
        Traced on;
        int when;
        QString listed;
        QString err;
        QStringList kept;        // of this run's files
        QStringList earlierKept; // of the earlier run's files
    } cases[] = {
        {"its main image cannot be written", false, belowMain, "", Traced::AnyFile, 0,
         "/X.jpg [not written: no space left on the disk] | /X_[T1].jpg | /X_[T2].jpg  [not written]",
         "X.jpg: " + noSpace + "\n", {first, second}, {}},
        {"nor can the earlier main image be removed", true, belowMain, "unlinkat", Traced::TheWorkFolder, 2,
         "/X.jpg [not written: no space left on the disk" + notRemoved + "] | /X_[T1].jpg | /X_[T2].jpg  [not written]",
         "X.jpg: " + noSpace + notRemoved + "\n", {first, second}, {main}},
        {"its first thumbnail's flush fails", true, -1, "fdatasync", Traced::AnyFile, 2, "/X.jpg | /X_[T2].jpg  [not written]",
         "X.jpg: X_[T1].jpg not written: input/output error\n", {main, second}, {}},
        {"a read of the source fails once its main image is written", true, -1, "openat", Traced::TheSource, 3,
         "/X.jpg  [not written]", "X.jpg: X_[T1].jpg " + unreadable + "\nX.jpg: X_[T2].jpg " + unreadable + "\n",
         {main}, {}},
        {"a read of the source fails before its main image is written", true, -1, "openat", Traced::TheSource, 2,
         "  [not repaired]", "X.jpg: cannot be read: input/output error\n", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsStrace && !traced)
            continue;
        QTemporaryDir work;
        ASSERT_EQ(run(sourcesHolding(earlier), work.path()).exitCode, 0);
        const QMap<QString, QByteArray> before = contentsBelow(work.path());
        ASSERT_EQ(before.keys(), alone.keys());

        const QString sources = sourcesHolding(photo);
        QStringList prefix;
        if (!c.call.isEmpty()) {
            prefix = {"strace", "-f", "-qq", "-o", "/dev/null"};
            if (c.on != Traced::AnyFile)
                prefix << "-P" << (c.on == Traced::TheSource ? sources + "/X.jpg" : work.path());
            prefix << "-e" << "trace=" + c.call << "-e"
                   << QStringLiteral("inject=%1:error=%2:when=%3")
                          .arg(c.call, c.call == "unlinkat" ? "EACCES" : "EIO")
                          .arg(c.when);
        }
        const ToolRun r = run(sources, work.path(), prefix, c.fileSizeLimit);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.toStdString(), c.listed.toStdString());
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        QMap<QString, QByteArray> expected;
        for (const QString& file : c.kept)
            expected.insert(file, alone.value(file));
        for (const QString& file : c.earlierKept)
            expected.insert(file, before.value(file));
        EXPECT_EQ(contentsBelow(work.path()), expected);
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

    const ToolRun r = run(sourcesHolding(photoWithThumbnails(160, 120, encodeJpeg(32, 24), testsupport::undecodableJpeg())),
                          work.path(),
                          {"strace", "-f", "-qq", "-o", "/dev/null", "-P", QFileInfo(second).path(), "-e",
                           "trace=unlink,unlinkat", "-e", "inject=unlink,unlinkat:error=EACCES"});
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
