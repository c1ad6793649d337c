// The repair pass as the window runs it: queueing, the work folder, progress
// texts, resolutions, thumbnail rows, invalid and vanished files, the worker
// thread's end signal and its life with the window.

#include "engine/WorkFolder.h"
#include "platform/PathBytes.h"
#include "platform/TempFolder.h"
#include "tests/support/ChildStep.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/ui/WindowHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::withSegments;
using windowtest::WindowTest;
using windowtest::PassHold;

class RepairPass : public WindowTest {
};

TEST_F(RepairPass, ListsResolutionsThumbnailsAndInvalidFiles)
{
    const QString day = folder("Day 1");
    const QByteArray small = encodeJpeg(16, 12, 80);
    const QByteArray other = encodeJpeg(24, 18, 80);
    QStringList paths = {day + "photo.jpg", day + "four.jpg", day + "broken.jpg", day + "testorig.jpg",
        day + "gone.jpg"};
    ASSERT_TRUE(testsupport::writeFile(paths[0], withSegments(encodeJpeg(640, 480), {appSegment(0xE1, {small})})));
    ASSERT_TRUE(testsupport::writeFile(paths[1],
        withSegments(encodeJpeg(64, 48),
            {appSegment(0xE1, {small}), appSegment(0xED, {other, encodeJpeg(8, 8, 80), encodeJpeg(8, 16, 80)})})));
    ASSERT_TRUE(testsupport::writeFile(paths[2], QByteArray()));
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath("libjpeg-turbo__testorig.jpg"), paths[3]));
    ASSERT_TRUE(testsupport::writeFile(paths[4], encodeJpeg(32, 32)));

    BrowseRepairDlg w;
    w.show();
    QSignalSpy progress(&w, &BrowseRepairDlg::ShowProgressLabel);
    QSignalSpy barValues(&w, &BrowseRepairDlg::SetOverAllProgressOne);
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    add(w, paths);
    QFile::remove(paths[4]); // vanishes before its turn
    w.OnSaveWindow();
    finishPass(w);
    Ui::Q_Dialog& f = T::form(w);
    EXPECT_EQ(f.progressBar->maximum(), 5);

    EXPECT_EQ(globalState.workFolderName, QStringLiteral("Day 1_Repaired"));
    EXPECT_EQ(globalState.workFolder, platform::systemTempFolder() + QStringLiteral("/Day 1_Repaired/"));
    ASSERT_EQ(progress.size(), 5);
    const QStringList percents = {"20 %", "40 %", "60 %", "80 %", "100 %"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(progress.at(i).at(0).toString(), QStringLiteral("Repairing file %1 of 5").arg(i + 1));
        EXPECT_EQ(progress.at(i).at(1).toString(), percents.at(i));
        EXPECT_EQ(barValues.at(i).at(0).toUInt(), uint(i + 1));
    }

    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 5);
    auto row = [list](int i) { return list->topLevelItem(i); };
    EXPECT_EQ(row(0)->text(0), QStringLiteral("photo.jpg"));
    EXPECT_EQ(row(0)->text(2), paths[0]);
    EXPECT_EQ(row(0)->text(3), QStringLiteral("480x640"));
    ASSERT_EQ(row(0)->childCount(), 1);
    EXPECT_EQ(row(0)->child(0)->text(0), QStringLiteral("photo_[T1].jpg"));
    EXPECT_EQ(row(0)->child(0)->text(1), QStringLiteral("Thumbnail"));
    EXPECT_EQ(row(0)->child(0)->text(3), QStringLiteral("12x16"));
    EXPECT_TRUE(row(0)->isExpanded());

    // Every thumbnail the engine recovered gets its row, the fourth too.
    ASSERT_EQ(row(1)->childCount(), 4);
    EXPECT_EQ(row(1)->child(3)->text(0), QStringLiteral("four_[T4].jpg"));
    EXPECT_EQ(row(1)->child(3)->text(3), QStringLiteral("16x8"));

    EXPECT_EQ(row(2)->text(1), QStringLiteral("invalid File"));
    EXPECT_EQ(row(2)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row(2)->text(3), QStringLiteral("0x0"));
    EXPECT_EQ(row(3)->text(3), QStringLiteral("149x227"));
    // A source that vanished before its turn was not repaired: it says so
    // and is not offered for the save.
    EXPECT_EQ(row(4)->text(1), QStringLiteral("Not repaired"));
    EXPECT_EQ(row(4)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row(4)->text(3), QStringLiteral("0x0"));
    EXPECT_EQ(row(4)->childCount(), 0);

    for (int i : {0, 1, 3}) {
        EXPECT_EQ(row(i)->checkState(0), Qt::Checked) << i;
        for (int c = 0; c < row(i)->childCount(); ++c)
            EXPECT_EQ(row(i)->child(c)->checkState(0), Qt::Checked);
    }
    EXPECT_TRUE(QFile::exists(globalState.workFolder + "photo.jpg"));
    EXPECT_TRUE(QFile::exists(globalState.workFolder + "Thumbnail Repaired/four_[T4].jpg"));

    // The page after the pass.
    EXPECT_TRUE(g_repairRowsListed);
    EXPECT_EQ(completed.size(), 1);
    ASSERT_EQ(shown.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.value(0).startsWith("Halvora JPEG Repair lists all extractable\nthumbnails"));
    EXPECT_EQ(shown.value(1), QStringLiteral("These images were not repaired, so no repaired file was kept for "
                                             "them:\ngone.jpg: cannot be read: no such file or directory"));
    EXPECT_TRUE(f.frame2->isVisible());
    EXPECT_FALSE(f.frame->isVisible());
    EXPECT_TRUE(list->isEnabled());
    expectPageAfterPass(w);
    EXPECT_TRUE(f.SaveRepairBtn->isEnabled());
    EXPECT_FALSE(f.label_RepairFileName->isVisible());
    EXPECT_FALSE(f.Percnt_Label->isVisible());
    EXPECT_EQ(f.checkBox1_2->checkState(), Qt::Checked);
    EXPECT_TRUE(f.ThumbChkbx->isEnabled());
    EXPECT_TRUE(f.ShowLabl->isEnabled());
    EXPECT_EQ(globalState.invalidFileCount, 0);

    // Select All offers every repaired row for the save, never the one that
    // was not repaired.
    f.checkBox1_2->click();
    f.checkBox1_2->click();
    ASSERT_EQ(f.checkBox1_2->checkState(), Qt::Checked);
    for (int i : {0, 1, 3})
        EXPECT_EQ(row(i)->checkState(0), Qt::Checked) << i;
    EXPECT_EQ(row(4)->checkState(0), Qt::Unchecked);
}

TEST_F(RepairPass, OneFileInARootFolderGoesToTheDefaultWorkFolder)
{
    BrowseRepairDlg w;
    QSignalSpy progress(&w, &BrowseRepairDlg::ShowProgressLabel);
    QSignalSpy single(&w, &BrowseRepairDlg::SetOverAllProgress);
    start(w, {QStringLiteral("/halvora-no-such-photo.jpg")});
    finishPass(w);
    EXPECT_EQ(globalState.workFolderName, QStringLiteral("CorvaneJPEG_Repaired"));
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.at(0).at(0).toString(), QStringLiteral("Repairing file 1 of 1"));
    EXPECT_EQ(progress.at(0).at(1).toString(), QStringLiteral("100 %"));
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(T::form(w).progressBar->maximum(), 1);
}

const QString kScratchFolderLine = QStringLiteral("scratch folder: ");

// The copy of this test program that the test below starts: TMPDIR is unset
// before anything asks for the scratch folder, and the pass repairs the
// photo.
HALVORA_CHILD_STEP_F(RepairPass, APassWithoutTmpdir)
{
    const QByteArray own = qgetenv("TMPDIR");
    qunsetenv("TMPDIR");
    const QString photo = file("photo.jpg", encodeJpeg(64, 48));
    {
        BrowseRepairDlg w;
        w.show();
        start(w, {photo});
        finishPass(w);
        ASSERT_EQ(T::repairList(w)->topLevelItemCount(), 1);
        EXPECT_EQ(T::repairList(w)->topLevelItem(0)->text(1), QStringLiteral("Original File"));
        EXPECT_FALSE(testsupport::readFile(globalState.workFolder + "photo.jpg").isEmpty());
        EXPECT_TRUE(shown.filter("not repaired").isEmpty()) << shown.join(" | ").toStdString();
    }
    qputenv("TMPDIR", own);
    std::printf("%s%s\n", qPrintable(kScratchFolderLine), platform::pathBytes(platform::systemTempFolder()).constData());
}

// Without TMPDIR the window's pass works in a scratch folder below /tmp, as
// it does for most users, and that folder is gone once the program ends.
TEST_F(RepairPass, APassWithoutTmpdirWorksBelowTmpAndCleansUp)
{
    QProcess copy;
    copy.start(QCoreApplication::applicationFilePath(), testsupport::childStepArguments("RepairPass.APassWithoutTmpdir"));
    ASSERT_TRUE(copy.waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(copy.readAllStandardOutput());
    ASSERT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0) << out.toStdString();
    QString scratch;
    for (const QString& line : out.split('\n'))
        if (line.startsWith(kScratchFolderLine))
            scratch = line.mid(kScratchFolderLine.size());
    const QRegularExpression belowTmp("^/tmp/halvora-" + QString::number(geteuid()) + "(-[^/]{6})?/copy-[^/]{6}$");
    EXPECT_TRUE(belowTmp.match(scratch).hasMatch()) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(scratch)) << "left behind: " << scratch.toStdString();
}

// A work folder that cannot be made (here a file stands under its name):
// nothing is repaired, and each photo is named with the folder's own reason,
// not with a missing file's. What stands there is left alone.
TEST_F(RepairPass, AWorkFolderThatCannotBeMadeIsNamedAndNothingRepaired)
{
    folder("album");
    const QStringList photos = {file("album/one.jpg", encodeJpeg(40, 30)), file("album/two.jpg", encodeJpeg(40, 30))};
    QString standing = workfolder::path("album_Repaired");
    standing.chop(1);
    ASSERT_TRUE(testsupport::writeFile(standing, "someone's file"));

    BrowseRepairDlg w;
    w.show();
    start(w, photos);
    finishPass(w);

    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(1), QStringLiteral("Not repaired"));
        EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Unchecked);
    }
    const QStringList failures = shown.filter(QStringLiteral("no repaired file was kept"));
    ASSERT_EQ(failures.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("\none.jpg: not a directory\ntwo.jpg: not a directory")))
        << failures[0].toStdString();
    EXPECT_EQ(testsupport::readFile(standing), "someone's file");
    QFile::remove(standing);
}

TEST_F(RepairPass, AllInvalidLeavesSelectAllCheckedButDisabled)
{
    BrowseRepairDlg w;
    start(w, {file("empty.jpg", QByteArray()), file("text.jpg", "not a photo at all")});
    finishPass(w);
    MyTreeWidget* list = T::repairList(w);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->topLevelItem(i)->text(1), QStringLiteral("invalid File"));
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    EXPECT_FALSE(g_repairRowsListed);
    EXPECT_EQ(T::form(w).checkBox1_2->checkState(), Qt::Checked);
    EXPECT_FALSE(T::form(w).checkBox1_2->isEnabled());
}

TEST_F(RepairPass, TheWindowKeepsAnsweringDuringALargePhoto)
{
    const QString big = file("large.jpg", encodeJpeg(8000, 6000));
    BrowseRepairDlg w;
    int ticksDuringPass = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (T::thread(w).isRunning())
            ++ticksDuringPass;
    });
    ticker.start(1);
    start(w, {big});
    finishPass(w);
    EXPECT_GE(ticksDuringPass, 3);
    EXPECT_EQ(T::repairList(w)->topLevelItem(0)->text(3), QStringLiteral("6000x8000"));
}

TEST_F(RepairPass, AStartAfterAPassRunsAFreshPass)
{
    BrowseRepairDlg w;
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, {file("a.jpg", encodeJpeg(40, 30))});
    finishPass(w);
    w.OnClickedBackBtn();
    w.OnSaveWindow();
    finishPass(w);
    EXPECT_EQ(completed.size(), 2);
    EXPECT_EQ(T::repairList(w)->topLevelItemCount(), 1);
}

TEST_F(RepairPass, DestroyingTheWindowWaitsForThePass)
{
    const QStringList photos = bigPhotos(4);
    auto* w = new BrowseRepairDlg;
    PassHold hold(*w, 1);
    start(*w, photos);
    ASSERT_TRUE(hold.waitHeld());
    // Released just before the delete: three large files are still to come.
    hold.release();
    delete w;
    EXPECT_EQ(globalState.repairRunning, 0);
    EXPECT_EQ(globalState.fileInProgress, 0);
}

// A full disk during the pass (the file size limit stands in for it): the
// photo whose output cannot be written is marked as not repaired, and one
// message after the pass names it and says why.
TEST_F(RepairPass, AnImageThatCannotBeWrittenIsNamedAndNotRepaired)
{
    const QString small = file("small.jpg", encodeJpeg(24, 16, 50));
    const QString large = file("large.jpg", encodeJpeg(400, 300));
    ASSERT_LT(QFileInfo(small).size(), 2048);
    ASSERT_GT(QFileInfo(large).size(), 8192);

    // Each box runs the event loop while it is open, as a modal box does; a
    // box opened from there would stand on top of the one still open.
    int open = 0;
    int mostOpen = 0;
    answer = [&](QMessageBox&) {
        mostOpen = std::max(mostOpen, ++open);
        QTest::qWait(50);
        --open;
        return int(QMessageBox::Ok);
    };
    BrowseRepairDlg w;
    w.show();
    {
        testsupport::FileSizeLimit fullDisk(4096);
        start(w, {small, large});
        finishPass(w);
    }
    EXPECT_EQ(mostOpen, 1) << "a message box opened on top of another";

    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Original File"));
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Not repaired"));
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(QFileInfo::exists(globalState.workFolder + "small.jpg"));
    EXPECT_FALSE(QFileInfo::exists(globalState.workFolder + "large.jpg"));

    const QStringList failures = shown.filter(QStringLiteral("no repaired file was kept"));
    ASSERT_EQ(failures.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("\nlarge.jpg: no space left on the disk"))) << failures[0].toStdString();
    EXPECT_EQ(shown.last(), failures[0]); // after the pass's own end message
}

// The program's scratch folders are wiped as passes start, on Back, on
// closing and when a copy ends, so a photo standing in one (a pass's work
// folder, this copy's folder, the user's private folder around every
// copy's), by whatever path names it (a link to it, a ".." after a link
// into it), is refused with why and never joins the list. The photos that
// do are left as they were by the pass and the clearing.
TEST_F(RepairPass, APhotoInTheProgramsScratchFolderIsRefusedWithWhy)
{
    const QString scratch = platform::systemTempFolder();
    ASSERT_FALSE(scratch.isEmpty());
    const QString work = workfolder::path("Day 1_Repaired");
    ASSERT_TRUE(QDir().mkpath(scratch + "/A_Repaired/sub") && QDir().mkpath(work));
    const QByteArray inside = encodeJpeg(64, 48);
    const QString inCopy = scratch + "/A_Repaired/w.jpg";
    const QString inWork = work + "photo.jpg";
    const QString inPrivate = QFileInfo(scratch).path() + "/private.jpg";
    for (const QString& path : {inCopy, inWork, inPrivate})
        ASSERT_TRUE(testsupport::writeFile(path, inside));
    ASSERT_TRUE(QFile::link(inCopy, files.path() + "/link.jpg"));
    ASSERT_TRUE(QFile::link(scratch + "/A_Repaired/sub", files.path() + "/L"));
    const QByteArray photo = encodeJpeg(320, 240);
    const QString listed = folder("Day 1") + "photo.jpg";
    ASSERT_TRUE(testsupport::writeFile(listed, photo));

    BrowseRepairDlg w;
    w.show();
    add(w, {listed, inWork, inCopy, inPrivate, files.path() + "/link.jpg", files.path() + "/L/../w.jpg"});
    const QString why = "\nThis file lies in the program's scratch folder, which is wiped as repairs run and when the "
                        "program ends. Save it to a folder of your own first, then add it from there.";
    EXPECT_EQ(shown, QStringList({"photo.jpg" + why, "w.jpg" + why, "private.jpg" + why, "link.jpg" + why,
                                  "w.jpg" + why}));
    ASSERT_EQ(T::fileList(w)->topLevelItemCount(), 1);
    EXPECT_EQ(T::fileList(w)->topLevelItem(0)->text(1), listed);

    w.OnSaveWindow();
    finishPass(w);
    ASSERT_EQ(globalState.workFolder, work);
    EXPECT_EQ(QImage(work + "photo.jpg").size(), QSize(320, 240));
    T::form(w).BackBtn->click();
    EXPECT_EQ(testsupport::readFile(listed), photo);
    QFile::remove(inPrivate);
    QDir(scratch + "/A_Repaired").removeRecursively();
    QDir(work).removeRecursively();
}

// The file dialog holds names as text: a name that is not valid in the
// system's encoding (Latin-1 bytes) reaches the window with U+FFFD in place
// of its bytes. The photo is named with the true reason, and no other file
// is taken for it.
TEST_F(RepairPass, ANameTheFileDialogCouldNotKeepIsNamedWithTheTrueReason)
{
    const QByteArray day = QFile::encodeName(folder("Day 1"));
    const QByteArray photo = encodeJpeg(64, 48);
    // Qt cannot name the file, so the test's temporary folder cannot remove it.
    struct RemovedAtEnd {
        QByteArray path;
        ~RemovedAtEnd() { unlink(path.constData()); }
    } const oddName{day + "\xff\xfe.jpg"};
    {
        FILE* out = fopen(oddName.path.constData(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(fwrite(photo.constData(), 1, size_t(photo.size()), out), size_t(photo.size()));
        ASSERT_EQ(fclose(out), 0);
    }
    // What the dialog gives for it: the name as Qt reads it.
    const QString chosen = QFile::decodeName(day + "\xff\xfe.jpg");
    ASSERT_TRUE(chosen.contains(QChar::ReplacementCharacter));

    BrowseRepairDlg w;
    w.show();
    start(w, {chosen});
    finishPass(w);
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Not repaired"));
    const QStringList failures = shown.filter(QStringLiteral("no repaired file was kept"));
    ASSERT_EQ(failures.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral(
        u"\n\ufffd\ufffd.jpg: cannot be read: the file name is not valid in this system's encoding")))
        << failures[0].toStdString();
}

// A named pipe under a photo's name is no photo: the pass names it and goes
// on, and nothing waits on it for a writer.
TEST_F(RepairPass, ANamedPipeWithAPhotosNameIsNamedNeverWaitedFor)
{
    const QString day = folder("Day 1");
    const QString pipe = day + "pipe.jpg";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString photo = file("photo.jpg", encodeJpeg(64, 48));

    BrowseRepairDlg w;
    w.show();
    start(w, {pipe, photo});
    // The watchdog: a pass that waits on the pipe fails the test. Each open
    // that waits is then let go by a writer that comes and goes, the pass
    // opening the pipe again as often as it likes, until the pass has ended;
    // one that runs on all the same ends the test program rather than leave
    // it hanging.
    const bool ended = windowtest::waitUntil([&] { return !T::thread(w).isRunning(); }, 30000);
    if (!ended) {
        const QByteArray pipeName = QFile::encodeName(pipe);
        const bool letGo = windowtest::waitUntil([&] {
            const int writer = open(pipeName.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                close(writer);
            return !T::thread(w).isRunning();
        }, 30000);
        if (!letGo) {
            std::fputs("the pass still runs with every open of the named pipe let go\n", stderr);
            std::abort();
        }
    }
    finishPass(w);
    ASSERT_TRUE(ended) << "the pass waited on the named pipe";
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Not repaired"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("0x0"));
    EXPECT_EQ(list->topLevelItem(1)->text(3), QStringLiteral("48x64"));
    const QStringList failures = shown.filter(QStringLiteral("no repaired file was kept"));
    ASSERT_EQ(failures.size(), 1) << shown.join(" | ").toStdString();
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("\npipe.jpg: cannot be read: not a file"))) << failures[0].toStdString();
}

// A long batch on a full disk: the message after the pass names twenty
// images and counts the rest, and its details name every one; a batch of
// exactly twenty names all and has no details.
TEST_F(RepairPass, TheFailureMessageNamesTwentyAndTheDetailsNameEveryOne)
{
    const QByteArray photo = encodeJpeg(400, 300);
    ASSERT_GT(photo.size(), 8192);
    const QString heading = "These images were not repaired, so no repaired file was kept for them:";
    for (int count : {75, 20}) {
        SCOPED_TRACE(count);
        const QString batch = folder(QStringLiteral("batch of %1").arg(count));
        QStringList paths;
        QStringList every;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            paths << file(QStringLiteral("batch of %1/").arg(count) + name, photo);
            every << name + ": no space left on the disk";
        }
        QStringList expected = QStringList {heading} + every.mid(0, 20);
        if (count == 75)
            expected << "and 55 more";

        BrowseRepairDlg w;
        w.show();
        {
            testsupport::FileSizeLimit fullDisk(4096);
            start(w, paths);
            finishPass(w);
        }
        ASSERT_EQ(shown.filter("no repaired file was kept").size(), 1) << shown.join(" | ").toStdString();
        const auto at = std::find_if(shown.cbegin(), shown.cend(),
                            [](const QString& text) { return text.contains("no repaired file was kept"); })
            - shown.cbegin();
        EXPECT_EQ(shown[at].split('\n').join(" | ").toStdString(), expected.join(" | ").toStdString());
        const QString details = count == 75 ? (QStringList {heading} + every).join('\n') : QString();
        EXPECT_EQ(user.details[at].toStdString(), details.toStdString());
        shown.clear();
        user.details.clear();
    }
}

} // namespace
