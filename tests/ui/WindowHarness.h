#pragma once

// Drives the main window in tests: its private widgets, answers for the file
// chooser and the message boxes, and a wait for a repair pass to end.

#include "engine/RunState.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"
#include "tests/update/MessageBoxAnswer.h"
#include "ui/BrowseRepairDlg.h"
#include "ui/FileChooser.h"
#include "ui/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

class BrowseRepairDlgTest {
public:
    static Ui::Q_Dialog& form(BrowseRepairDlg& w) { return w; }
    static MyTreeWidget* fileList(BrowseRepairDlg& w) { return w.pFileList; }
    static MyTreeWidget* repairList(BrowseRepairDlg& w) { return w.pRepairList; }
    static QPushButton* bigAddButton(BrowseRepairDlg& w) { return w.pBigAddFileBtn; }
    static QRepairThread& thread(BrowseRepairDlg& w) { return w.repairThread; }
    static const QStringList& queued(BrowseRepairDlg& w) { return w.lstQueuedSources; }
};

namespace windowtest {

// Spins the event loop until done() holds; a generous guard keeps a broken
// pass from hanging the test program.
inline bool waitUntil(const std::function<bool()>& done, int guardMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > guardMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Holds a running pass just before it repairs one row, until released or
// stopped, so a test meets the pass mid-way however fast the machine is.
class PassHold {
public:
    PassHold(BrowseRepairDlg& w, int row)
    {
        connection = QObject::connect(
            &w, &BrowseRepairDlg::SetRowResolution, &w,
            [this, row](int reached, const QString&) {
                if (reached != row)
                    return;
                inside = true;
                held = true;
                QElapsedTimer guard;
                guard.start();
                while (!released && globalState.stopRequested == 0 && guard.elapsed() < 60000)
                    QThread::msleep(1);
                inside = false;
            },
            Qt::DirectConnection);
    }
    ~PassHold()
    {
        release();
        QObject::disconnect(connection);
        while (inside)
            QThread::msleep(1);
    }
    PassHold(const PassHold&) = delete;
    PassHold& operator=(const PassHold&) = delete;

    // Waits on the window's thread, with its events delivered, until the pass
    // is held, and every signal it sent before then has arrived.
    bool waitHeld()
    {
        if (!waitUntil([this] { return held.load(); }))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }
    void release() { released = true; }

private:
    QMetaObject::Connection connection;
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    std::atomic<bool> inside{false};
};

// A window on a fresh run state, with every message box answered by
// answer() and its text recorded in shown.
class WindowTest : public ::testing::Test {
protected:
    using T = BrowseRepairDlgTest;

    void SetUp() override
    {
        // As the last window's close left the record, and with nothing added
        // and no work folder named yet, as a fresh program has it.
        runstate::afterClose();
        GlobalState& g = globalState;
        g.filesAdded = 0;
        g.workFolderName.clear();
        g_fileListHeaderBuilt = false;
        g_repairRowsListed = false;
        shown.clear();
        ASSERT_TRUE(files.isValid());
    }

    // The add button's click with the chooser returning paths.
    void add(BrowseRepairDlg& w, const QStringList& paths)
    {
        const platform::StandIn chooser(filechooser::openFiles, [paths](auto&&...) { return paths; });
        w.AddFilesProcess();
    }

    // A file in this test's own folder.
    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(testsupport::writeFile(path, data));
        return path;
    }

    // Adds the paths and starts the pass, as the start button does.
    void start(BrowseRepairDlg& w, const QStringList& paths)
    {
        add(w, paths);
        w.OnSaveWindow();
    }

    QString folder(const QString& name)
    {
        QDir(files.path()).mkpath(name);
        return files.path() + QLatin1Char('/') + name + QLatin1Char('/');
    }

    // Photos big enough that a pass over a few takes a while.
    QStringList bigPhotos(int count)
    {
        const QByteArray photo = testsupport::encodeJpeg(3000, 2000);
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << file(QStringLiteral("big%1.jpg").arg(i), photo);
        return paths;
    }

    // The repair page as a pass leaves it, finished or stopped: progress and
    // stop gone, save and back offered, no pass running.
    static void expectPageAfterPass(BrowseRepairDlg& w)
    {
        Ui::Q_Dialog& f = T::form(w);
        EXPECT_FALSE(f.progressBar->isVisible());
        EXPECT_FALSE(f.StopRepairProcessBtn->isVisible());
        EXPECT_TRUE(f.SaveRepairBtn->isVisible());
        EXPECT_TRUE(f.BackBtn->isEnabled());
        EXPECT_TRUE(f.checkBox1_2->isEnabled());
        EXPECT_TRUE(f.SelectAll_labl->isEnabled());
        EXPECT_EQ(globalState.fileInProgress, 0);
        EXPECT_EQ(globalState.repairRunning, 0);
    }

    // Waits for the pass's thread to end and for every signal it queued.
    void finishPass(BrowseRepairDlg& w)
    {
        ASSERT_TRUE(waitUntil([&] { return T::thread(w).isFinished() || !T::thread(w).isRunning(); }));
        T::thread(w).wait();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Two photos with thumbnails, one of them named in lower case.
    QStringList photosWithThumbnails()
    {
        using testsupport::appSegment;
        using testsupport::encodeJpeg;
        using testsupport::withSegments;
        const QByteArray small = encodeJpeg(16, 12, 80);
        return {file("photo.jpg", withSegments(encodeJpeg(300, 200), {appSegment(0xE1, {small, encodeJpeg(20, 10)})})),
            file("big.jpg", withSegments(encodeJpeg(4000, 3000), {appSegment(0xE1, {small})}))};
    }

    // The window shown after a pass over photosWithThumbnails().
    void repairPhotosWithThumbnails(BrowseRepairDlg& w)
    {
        w.show();
        start(w, photosWithThumbnails());
        finishPass(w);
    }

    testsupport::MessageBoxAnswerer user;
    // The texts of the message boxes met, and the answer to each (OK when empty).
    QStringList& shown = user.texts;
    std::function<int(QMessageBox&)>& answer = user.answer;
    QTemporaryDir files;
};

} // namespace windowtest
