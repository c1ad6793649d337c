// What a pass and a save leave on the disk: each folder they renamed files
// into is flushed once after its last rename, and so is the folder holding
// each folder they made (seen by strace over a child running this program),
// a flush that fails is told and fails the save's success, and a save clears the staging files an interrupted save left in
// its folders, never a live writer's, and tells one it cannot clear.

#include "platform/FailureReason.h"
#include "tests/support/ChildStep.h"
#include "tests/support/FolderFlushTrace.h"
#include "tests/ui/DialogAnswer.h"
#include "tests/ui/ConflictWindowTest.h"
#include "tests/ui/WindowHarness.h"
#include "ui/ConflictDialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using dialoganswer::answerDialogs;
using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::readFile;
using testsupport::withSegments;
using testsupport::writeFile;
using windowtest::ConflictWindowTest;

const char kSaveRoot[] = "HALVORA_TRACED_SAVE_ROOT";
const char kReport[] = "HALVORA_TRACED_REPORT";
// Between the messages a traced run's window showed and what its finished
// dialog said, in its report.
const char kSaid[] = "\n--- finished ---\n";

class SaveOnDisk : public ConflictWindowTest {
protected:
    // A pass over three photos with thumbnails in "Holiday": outputs in the
    // work folder and in its thumbnail folder.
    void repairHoliday()
    {
        const QString holiday = folder("Holiday");
        const QByteArray small = encodeJpeg(16, 12, 80);
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
            ASSERT_TRUE(writeFile(holiday + name, withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {small})})));
        w.show();
        start(w, {holiday + "a.jpg", holiday + "b.jpg", holiday + "c.jpg"});
        finishPass(w);
    }

    // The save button's click into chosen, the dialogs answered by buttons in
    // turn; what the finished dialog said, as plain text.
    QString save(const QString& chosen, const QStringList& buttons)
    {
        QString said;
        const platform::StandIn chooser(filechooser::existingFolder, [chosen](auto&&...) { return chosen; });
        auto script = answerDialogs(buttons, [&said](QDialog* dialog) {
            if (dialog->objectName() == "SavingFinishDlg") {
                QTextDocument text;
                text.setHtml(dialog->findChild<QLabel*>("label")->text());
                said = text.toPlainText();
            }
        });
        w.SaveImage();
        QTest::qWait(30);
        return said;
    }

    BrowseRepairDlg w;
};

// Run by the tests below in a child, under strace: a pass, then a save of
// every row into the folder kSaveRoot names. The messages shown and what the
// finished dialog said go to the file kReport names.
HALVORA_CHILD_STEP_F(SaveOnDisk, PassAndSaveAsTraced)
{
    repairHoliday();
    QStringList report = shown;
    shown.clear();
    const QString said = save(qEnvironmentVariable(kSaveRoot), {"OkButton"});
    report << shown;
    ASSERT_TRUE(writeFile(qEnvironmentVariable(kReport), (report.join("\n") + kSaid + said).toUtf8()));
}

// The program running the traced pass and save; its messages and what its
// finished dialog said.
struct TracedRun {
    bool ran = false;
    QString shown;
    QString said;
};

TracedRun runTraced(const QString& saveRoot, const QStringList& strace)
{
    QTemporaryDir own;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", own.path());
    env.insert(kSaveRoot, saveRoot);
    env.insert(kReport, own.path() + "/report");
    testsupport::forTracedChild(env);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(strace.first(), strace.mid(1)
            + QStringList {QCoreApplication::applicationFilePath()}
            + testsupport::childStepArguments("SaveOnDisk.PassAndSaveAsTraced"));
    const bool ended = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    EXPECT_TRUE(ended && child.exitCode() == 0) << child.readAll().toStdString();
    const QString report = QString::fromUtf8(readFile(own.path() + "/report"));
    return {ended && child.exitCode() == 0, report.section(kSaid, 0, 0), report.section(kSaid, 1)};
}

TEST(SaveOnDiskTraced, EachFolderIsFlushedOnceAfterItsLastRename)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    QTemporaryDir root, traceDir;
    const QString trace = traceDir.path() + "/trace";
    const TracedRun run = runTraced(root.path(), testsupport::folderFlushTraceOptions(trace));
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.said, QStringLiteral("Image(s) saved successfully."));

    // The work folder and the save's folder, each with its thumbnail folder.
    const QMap<QString, testsupport::FolderFlushes> folders =
        testsupport::folderFlushes(QString::fromLocal8Bit(readFile(trace)));
    QStringList saved, worked;
    for (auto it = folders.begin(); it != folders.end(); ++it) {
        if (!it.key().endsWith("/Holiday_Repaired") && !it.key().endsWith("/Holiday_Repaired/Thumbnail Repaired"))
            continue;
        (it.key().startsWith(root.path() + "/") ? saved : worked) << it.key();
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(it->renames, 3);
        EXPECT_EQ(it->flushes, 1);
        EXPECT_EQ(it->flushesAfterLastRename, 1);
    }
    EXPECT_EQ(saved,
        QStringList({root.path() + "/Holiday_Repaired", root.path() + "/Holiday_Repaired/Thumbnail Repaired"}));
    EXPECT_EQ(worked.size(), 2) << worked.join(", ").toStdString();
    // Each of them was made by the pass or the save: the folder holding it
    // is flushed once, after the folders made in it.
    for (const QString& made : saved + worked) {
        const QString parent = QFileInfo(made).path();
        SCOPED_TRACE(parent.toStdString());
        EXPECT_GE(folders.value(parent).foldersMade, 1);
        EXPECT_EQ(folders.value(parent).flushes, 1);
        EXPECT_EQ(folders.value(parent).flushesAfterLastFolderMade, 1);
    }
}

// The chosen folder, which received the save's new folder, cannot be flushed
// (EIO): each image saved below the new folder, its thumbnails too, is named
// as not saved, with why; the pass, whose folders were flushed, says nothing.
TEST(SaveOnDiskTraced, AFolderTheSaveMadeIsToldWhenItsParentCannotBeFlushed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    QTemporaryDir root;
    const TracedRun run = runTraced(root.path(),
        {"strace", "-f", "-qq", "-o", "/dev/null", "-P", root.path(), "-e", "trace=fsync", "-e",
            "inject=fsync:error=EIO"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.said, QStringLiteral("0 of 6 images saved."));
    EXPECT_FALSE(run.shown.contains("These folders could not be written")) << run.shown.toStdString();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "a_[T1].jpg", "b_[T1].jpg", "c_[T1].jpg"}) {
        EXPECT_EQ(run.shown.count("\n" + QString(name)
                                  + ": its folder could not be written to the disk, so a power cut may lose it: "
                                    "input/output error"),
                  1)
            << name << "\n" << run.shown.toStdString();
    }
}

// Every folder flush fails (EIO): the pass names its folders, and the save
// names each image it copied as not saved, with why, claiming no success.
TEST(SaveOnDiskTraced, AFolderThatCannotBeFlushedIsTold)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    QTemporaryDir root;
    const TracedRun run = runTraced(
        root.path(), {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.said, QStringLiteral("0 of 6 images saved."));
    EXPECT_TRUE(run.shown.contains(
        "These folders could not be written to the disk, so a power cut may lose the repaired files in them:\n"))
        << run.shown.toStdString();
    EXPECT_TRUE(run.shown.contains("_Repaired: input/output error\n")) << run.shown.toStdString();
    EXPECT_TRUE(run.shown.contains("_Repaired/Thumbnail Repaired: input/output error\n")) << run.shown.toStdString();
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "a_[T1].jpg", "b_[T1].jpg", "c_[T1].jpg"}) {
        EXPECT_TRUE(run.shown.contains("\n" + QString(name)
                                       + ": its folder could not be written to the disk, so a power cut may lose it: "
                                         "input/output error"))
            << name << "\n" << run.shown.toStdString();
    }
}

// Staging files left by an interrupted save, in the save's folder and its
// thumbnail folder, go before the save writes; one a live writer holds
// locked stays, and nothing is said about either.
TEST_F(SaveOnDisk, AStaleStagingFileInTheSaveFolderIsClearedALiveOneStays)
{
    repairHoliday();
    QTemporaryDir root;
    const QString saved = root.path() + "/Holiday_Repaired/";
    ASSERT_TRUE(QDir().mkpath(saved + "Thumbnail Repaired"));
    ASSERT_TRUE(writeFile(saved + "~staging-killed.part", QByteArray(5000, 'x')));
    ASSERT_TRUE(writeFile(saved + "Thumbnail Repaired/~staging-killed.part", QByteArray(300, 'x')));
    const QString live = saved + "~staging-live.part";
    ASSERT_TRUE(writeFile(live, QByteArray(700, 'x')));
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    shown.clear();

    const QString said = save(root.path(), {"OverwriteBtn", "OkButton"});
    ::close(held);
    EXPECT_EQ(said, QStringLiteral("Image(s) saved successfully."));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(saved + "~staging-killed.part"));
    EXPECT_FALSE(QFileInfo::exists(saved + "Thumbnail Repaired/~staging-killed.part"));
    EXPECT_EQ(readFile(live), QByteArray(700, 'x'));
    EXPECT_EQ(QDir(saved).entryList(QDir::Files), QStringList({"a.jpg", "b.jpg", "c.jpg", "~staging-live.part"}));
}

// A staging name the save cannot clear away (a folder holding a file, which
// cannot be removed) is named with the reason; the images are saved.
TEST_F(SaveOnDisk, AStagingFileThatCannotBeClearedIsTold)
{
    repairHoliday();
    QTemporaryDir root;
    const QString blocked = root.path() + "/Holiday_Repaired/Thumbnail Repaired/~staging-full.part";
    ASSERT_TRUE(QDir().mkpath(blocked));
    ASSERT_TRUE(writeFile(blocked + "/inside", "x"));
    shown.clear();

    const QString said = save(root.path(), {"OverwriteBtn", "OkButton"});
    EXPECT_EQ(said, QStringLiteral("Image(s) saved successfully."));
    EXPECT_EQ(shown, QStringList({"These files left by an interrupted save could not be removed:\n" + blocked + ": "
                                  + platform::failureReason(ENOTEMPTY)}));
    EXPECT_EQ(readFile(blocked + "/inside"), "x");
}

} // namespace
