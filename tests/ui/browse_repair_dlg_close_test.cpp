// Closing the window (refused during a pass, asked, then the wipe and the
// reset) and the help page the window's state picks.

#include "engine/StopRequest.h"
#include "platform/DesktopOpen.h"
#include "platform/HelpViewer.h"
#include "tests/support/DesktopStandIn.h"
#include "tests/ui/WindowHarness.h"
#include "update/UpdateGlobals.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <atomic>

namespace {

using testsupport::filesBelow;
using windowtest::WindowTest;
using windowtest::PassHold;

const QString kRefusal = QStringLiteral("Please stop the running process before you exit.");
const QString kExitQuestion = QStringLiteral("Exit Application!\nDo you want to exit\nHalvora JPEG Repair?");

class Closing : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A closed window would otherwise end the modal loops of later tests.
        QApplication::setQuitOnLastWindowClosed(false);
        answer = [this](QMessageBox& box) { return usualAnswer(box); };
    }

    // exitAnswer to the exit question, OK to any other message.
    int usualAnswer(const QMessageBox& box) const
    {
        return box.text() == kExitQuestion ? int(exitAnswer) : int(QMessageBox::Ok);
    }

    // The run state the exit puts back to idle, and the result list it frees.
    static void expectIdleRunState()
    {
        const GlobalState& g = globalState;
        EXPECT_TRUE(g.workFolder.isEmpty());
        EXPECT_TRUE(g.sourcePath.isEmpty());
        EXPECT_EQ(g.thumbnailOption, 2);
        EXPECT_EQ(g.repairRunning, 0);
        EXPECT_EQ(g.fileInProgress, 0);
        EXPECT_EQ(g.resultCount, 0);
        EXPECT_EQ(g.fileSize, 0);
        EXPECT_EQ(g.resultHead, nullptr);
        EXPECT_EQ(g.resultCursor, nullptr);
    }

    QMessageBox::StandardButton exitAnswer = QMessageBox::Yes;
};

TEST_F(Closing, RefusedDuringAPassAskedAfterItThenWipesAndResets)
{
    BrowseRepairDlg w;
    w.show();
    // Closed at once: the pass has only begun its first of eight photos. (A
    // wait for the first photo's progress could see, on a busy machine, the
    // whole pass already over.)
    start(w, bigPhotos(8));
    EXPECT_FALSE(w.close());
    EXPECT_EQ(shown, QStringList{kRefusal});
    EXPECT_TRUE(w.isVisible());
    finishPass(w);
    const QString work = globalState.workFolder;
    ASSERT_FALSE(work.isEmpty());
    ASSERT_FALSE(filesBelow(work).isEmpty());
    ASSERT_NE(globalState.resultHead, nullptr);

    // Declined: the window and the pass's results stay as they were.
    shown.clear();
    exitAnswer = QMessageBox::No;
    EXPECT_FALSE(w.close());
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(globalState.workFolder, work);
    EXPECT_FALSE(filesBelow(work).isEmpty());
    EXPECT_NE(globalState.resultHead, nullptr);

    globalState.renameAllFiles = 1;
    globalState.cancelled = 1;
    exitAnswer = QMessageBox::Yes;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(filesBelow(work).isEmpty());
    EXPECT_TRUE(QDir(work).exists()) << "the wipe leaves the folders";
    expectIdleRunState();
    EXPECT_EQ(globalState.renameAllFiles, 0);
    EXPECT_EQ(globalState.cancelled, 0);
}

// The refusal left open while the pass ends: it closes before the end
// message opens, and the window can then be closed.
TEST_F(Closing, RefusalOpenWhenThePassEndsIsClosedFirst)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 1);
    start(w, bigPhotos(2));
    ASSERT_TRUE(hold.waitHeld());

    QPointer<QMessageBox> refusal;
    bool refusalOpenAtEndMessage = true;
    answer = [&](QMessageBox& box) {
        if (box.text() != kRefusal) {
            refusalOpenAtEndMessage = refusal != nullptr && refusal->isVisible();
            return usualAnswer(box);
        }
        // The refusal stays open, as a user would leave it, while the pass
        // runs to its end; a guard closes it if nothing else does.
        refusal = &box;
        QTimer::singleShot(60000, &box, [&box] { box.done(QMessageBox::Ok); });
        hold.release();
        return box.exec();
    };
    EXPECT_FALSE(w.close());
    finishPass(w);
    ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString(); // the refusal, then the end-of-pass message
    EXPECT_EQ(shown.first(), kRefusal);
    EXPECT_FALSE(refusalOpenAtEndMessage);
    EXPECT_TRUE(w.isVisible());
    expectPageAfterPass(w);

    EXPECT_TRUE(w.close());
    EXPECT_EQ(shown.last(), kExitQuestion);
}

// Escape would reject the dialog without its close handling: the window
// vanished while the pass ran on, or wiped the results without asking.
TEST_F(Closing, EscapeGoesThroughTheSameCloseHandling)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 1);
    start(w, bigPhotos(3));
    ASSERT_TRUE(hold.waitHeld());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(shown, QStringList{kRefusal});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(T::thread(w).isRunning());
    hold.release();
    finishPass(w);
    const QString work = globalState.workFolder;
    ASSERT_FALSE(filesBelow(work).isEmpty());

    shown.clear();
    exitAnswer = QMessageBox::No;
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(globalState.workFolder, work);
    EXPECT_FALSE(filesBelow(work).isEmpty());
    EXPECT_NE(globalState.resultHead, nullptr);
    EXPECT_EQ(T::repairList(w)->topLevelItemCount(), 3);

    shown.clear();
    exitAnswer = QMessageBox::Yes;
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(filesBelow(work).isEmpty());
    expectIdleRunState();
}

TEST_F(Closing, ConfirmedBeforeAnyPassWipesNothingAndResets)
{
    BrowseRepairDlg w;
    w.show();
    globalState.fileSize = 1234;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    expectIdleRunState();
}

TEST_F(Closing, ConfirmedWhileAStoppedPassWindsDownWaitsForIt)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 2);
    start(w, bigPhotos(6));
    ASSERT_TRUE(hold.waitHeld());
    // What a confirmed stop has set before it waits for the worker: the
    // worker may still be finishing its file when the close comes.
    runstate::requestStop();
    const QString work = globalState.workFolder;

    EXPECT_TRUE(w.close());
    EXPECT_FALSE(T::thread(w).isRunning());
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    EXPECT_TRUE(filesBelow(work).isEmpty());
    expectIdleRunState();
    QCoreApplication::processEvents();
}

// Holds the worker inside a source, at the first look at the stop (the one
// before the source's first image is kept), until released: a stop does not
// let it go, so a test meets the worker still inside its file after the stop.
class SourceHold {
public:
    SourceHold() = default;
    ~SourceHold() { release(); }
    SourceHold(const SourceHold&) = delete;
    SourceHold& operator=(const SourceHold&) = delete;

    bool waitHeld() { return windowtest::waitUntil([this] { return held.load(); }); }
    void release() { released = true; }

private:
    bool stopSeen()
    {
        if (!held.exchange(true)) {
            QElapsedTimer guard;
            guard.start();
            while (!released && guard.elapsed() < 60000)
                QThread::msleep(1);
        }
        return globalState.stopRequested != 0;
    }

    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    const platform::StandIn<bool()> standIn{stoprequest::seen, [this] { return stopSeen(); }};
};

// A confirmed stop lets the window close at once, though the worker may
// still be inside its file: the close then waits for it instead of asking
// for a stop.
TEST_F(Closing, ConfirmedAfterAStopWhileTheWorkerIsInsideAFile)
{
    // Made before the window, so the worker has ended before it goes.
    SourceHold hold;
    BrowseRepairDlg w;
    w.show();
    start(w, {file("one.jpg", testsupport::encodeJpeg(64, 48)), file("two.jpg", testsupport::encodeJpeg(64, 48))});
    ASSERT_TRUE(hold.waitHeld());
    ASSERT_EQ(globalState.fileInProgress, 1);
    // What a confirmed stop sets before it waits for the worker.
    runstate::requestStop();
    const QString work = globalState.workFolder;

    // The worker is let go only once the close has been answered.
    answer = [&](QMessageBox& box) {
        hold.release();
        return usualAnswer(box);
    };
    EXPECT_TRUE(w.close());
    EXPECT_EQ(shown, QStringList{kExitQuestion});
    EXPECT_FALSE(T::thread(w).isRunning());
    EXPECT_TRUE(filesBelow(work).isEmpty());
    expectIdleRunState();
    hold.release();
    finishPass(w);
}

TEST_F(Closing, OnceTheInstallerHasStartedAPassIsStoppedAndNothingIsAsked)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 1);
    start(w, bigPhotos(4));
    ASSERT_TRUE(hold.waitHeld());
    const QString work = globalState.workFolder;
    ASSERT_FALSE(filesBelow(work).isEmpty());

    g_installerStarted = true;
    const bool closed = w.close();
    g_installerStarted = false;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
    EXPECT_FALSE(T::thread(w).isRunning());
    EXPECT_TRUE(filesBelow(work).isEmpty());
    expectIdleRunState();
    QCoreApplication::processEvents();
}

class Help : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        globalState.repairPageShown = 0;
        globalState.appDirPath = QFileInfo(QStringLiteral(HALVORA_HELP_PAGES_DIR)).path();
    }
    void TearDown() override
    {
        globalState.appDirPath.clear();
        WindowTest::TearDown();
    }

    // The page a click on button opened, as the help layer names the page of
    // a context.
    void expectPage(QPushButton* button, int context)
    {
        desktop.opened.clear();
        button->click();
        ASSERT_EQ(desktop.opened.size(), 1) << button->objectName().toStdString();
        EXPECT_EQ(desktop.opened.first().toLocalFile(),
            QDir::cleanPath(platform::helpPagePath(globalState.appDirPath + QStringLiteral("/help"), platform::HelpContext(context))))
            << "context " << context;
    }

    testsupport::DesktopStandIn desktop;
};

TEST_F(Help, ThePageFollowsTheWindowsState)
{
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
    expectPage(f.HelpBtn, 4);

    add(w, {file("one.jpg", testsupport::encodeJpeg(40, 30))});
    expectPage(f.HelpBtn, 2);
    f.RemovFileBtnN->click();
    ASSERT_EQ(T::fileList(w)->topLevelItemCount(), 0);
    expectPage(f.HelpBtn, 2);

    start(w, {file("two.jpg", testsupport::encodeJpeg(40, 30))});
    finishPass(w);
    expectPage(f.HelpBtn_2, 3);
    f.BackBtn->click();
    expectPage(f.HelpBtn, 2);
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const QString& s) { return s.contains("help"); }));
}

TEST_F(Help, MissingPagesAreReportedInAMessage)
{
    QTemporaryDir bare;
    globalState.appDirPath = bare.path();
    BrowseRepairDlg w;
    w.show();
    T::form(w).HelpBtn->click();
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    const QString page = QDir::cleanPath(platform::helpPagePath(bare.path() + "/help", platform::HelpContext::GettingStarted));
    EXPECT_EQ(shown.first(), "The help page could not be found:\n" + QDir::toNativeSeparators(page)
            + "\n\nPlease reinstall Halvora JPEG Repair.");
}

} // namespace
