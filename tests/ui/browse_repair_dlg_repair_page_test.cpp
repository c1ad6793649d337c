// The repair page during and after a pass: the stop and the way back.

#include "engine/StopRequest.h"
#include "tests/ui/DialogAnswer.h"
#include "tests/ui/WindowHarness.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QSignalSpy>

namespace {

using testsupport::filesBelow;
using windowtest::PassHold;
using windowtest::WindowTest;

class RepairPage : public WindowTest {
protected:
    // Answers the stop question with the given button, recording that it came.
    void answerStop(QMessageBox::StandardButton button)
    {
        answer = [button](QMessageBox& box) {
            return box.text() == QStringLiteral("Do you want to abort the running process?") ? int(button)
                                                                                            : int(QMessageBox::Ok);
        };
    }
};

TEST_F(RepairPage, StopConfirmedHidesTheFilesNotTakenUpAndRestoresThePage)
{
    const QStringList photos = bigPhotos(6);
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 2);
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, photos);
    Ui::Q_Dialog& f = T::form(w);
    ASSERT_TRUE(hold.waitHeld());
    EXPECT_EQ(f.progressBar->value(), 3);
    EXPECT_TRUE(f.StopRepairProcessBtn->isVisible());
    EXPECT_FALSE(f.BackBtn->isEnabled());
    answerStop(QMessageBox::Yes);
    f.StopRepairProcessBtn->click();
    EXPECT_FALSE(T::thread(w).isRunning());
    finishPass(w);

    EXPECT_EQ(completed.size(), 0);
    // The question, the end-of-pass message, then the one naming the file
    // the stop cut short.
    ASSERT_EQ(shown.size(), 3) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.at(2).endsWith(QStringLiteral("\nbig2.jpg: stopped before it was finished")))
        << shown.at(2).toStdString();
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 6);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // The file being repaired when the stop came was not finished: it
        // must not look repaired, nor be offered for the save.
        EXPECT_EQ(row->isHidden(), i > 2) << i;
        EXPECT_EQ(row->text(3).isEmpty(), i > 2) << i;
        EXPECT_EQ(row->text(1), i == 2 ? QStringLiteral("Not repaired") : QStringLiteral("Original File")) << i;
        EXPECT_EQ(row->checkState(0), i == 2 ? Qt::Unchecked : Qt::Checked) << i;
    }
    EXPECT_FALSE(QFile::exists(globalState.workFolder + "big2.jpg"));
    expectPageAfterPass(w);
    EXPECT_TRUE(globalState.sourcePath.isEmpty());
}

// The stop confirmed at a chosen step of a photo's repair: while its main
// image is worked on, and once that is written but its thumbnail is not. A
// row is left only for an image that was written whole, and a save of what
// the stop left saves just that.
TEST_F(RepairPage, AStopLeavesARowOnlyForWhatWasFinished)
{
    const QByteArray photo = testsupport::withSegments(testsupport::encodeProgressiveJpeg(640, 480),
        {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(16, 12, 80)})});
    struct Case {
        const char* stopArrives;
        bool mainWritten; // the stop waits for the main image to be written
    };
    for (const Case& c : {Case {"while the main image is worked on", false},
             Case {"after the main image, before the thumbnail", true}}) {
        SCOPED_TRACE(c.stopArrives);
        SetUp();
        const QString album = c.mainWritten ? "written" : "cut";
        folder(album);
        const QStringList photos = {file(album + "/photo.jpg", photo), file(album + "/next.jpg", photo)};
        BrowseRepairDlg w;
        w.show();
        // The engine's next look at the stop request after the chosen step
        // waits there for the user's stop.
        std::atomic<bool> reached {false};
        const platform::StandIn<bool()> user(stoprequest::seen, [&] {
            if (!reached && (!c.mainWritten || QFile::exists(globalState.workFolder + "photo.jpg"))) {
                reached = true;
                QElapsedTimer guard;
                guard.start();
                while (globalState.stopRequested == 0 && guard.elapsed() < 60000)
                    QThread::msleep(1);
            }
            return globalState.stopRequested != 0;
        });
        start(w, photos);
        ASSERT_TRUE(windowtest::waitUntil([&] { return reached.load(); }));
        answerStop(QMessageBox::Yes);
        T::form(w).StopRepairProcessBtn->click();
        finishPass(w);

        MyTreeWidget* list = T::repairList(w);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        QTreeWidgetItem* row = list->topLevelItem(0);
        EXPECT_EQ(row->childCount(), 0) << "a thumbnail row without its image";
        EXPECT_EQ(row->text(1), c.mainWritten ? QStringLiteral("Original File") : QStringLiteral("Not repaired"));
        EXPECT_EQ(row->checkState(0), c.mainWritten ? Qt::Checked : Qt::Unchecked);
        EXPECT_TRUE(list->topLevelItem(1)->isHidden());
        const QStringList stopped = shown.filter(QStringLiteral("photo.jpg: stopped before it was finished"));
        EXPECT_EQ(stopped.size(), c.mainWritten ? 0 : 1) << shown.join(" | ").toStdString();
        const QString work = globalState.workFolder;
        EXPECT_EQ(filesBelow(work).size(), c.mainWritten ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(work + "photo.jpg"), c.mainWritten);
        if (!c.mainWritten)
            continue;

        QTemporaryDir chosen;
        const platform::StandIn chooser(filechooser::existingFolder, [&chosen](auto&&...) { return chosen.path(); });
        auto script = dialoganswer::answerDialogs({"OkButton"});
        shown.clear();
        w.SaveImage();
        EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
        const QString saved = chosen.path() + "/written_Repaired/";
        EXPECT_EQ(filesBelow(saved).size(), 1);
        EXPECT_TRUE(QFileInfo::exists(saved + "photo.jpg"));
    }
}

TEST_F(RepairPage, StopRefusedLetsThePassRunToItsEnd)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 1);
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, bigPhotos(3));
    Ui::Q_Dialog& f = T::form(w);
    ASSERT_TRUE(hold.waitHeld());
    answerStop(QMessageBox::No);
    f.StopRepairProcessBtn->click();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(f.StopRepairProcessBtn->isVisible());
    EXPECT_EQ(globalState.stopRequested, 0);
    hold.release();
    finishPass(w);
    EXPECT_EQ(completed.size(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(T::repairList(w)->topLevelItem(i)->text(3).isEmpty());
}

// The stop question left open while the pass ends: it closes before the end
// message opens, and the pass counts as completed, not stopped.
TEST_F(RepairPage, StopQuestionOpenWhenThePassEndsIsClosedFirst)
{
    BrowseRepairDlg w;
    w.show();
    PassHold hold(w, 1);
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, bigPhotos(2));
    ASSERT_TRUE(hold.waitHeld());

    QPointer<QMessageBox> question;
    bool questionOpenAtEndMessage = true;
    int questionAnswer = -1;
    answer = [&](QMessageBox& box) {
        if (box.text() != QStringLiteral("Do you want to abort the running process?")) {
            questionOpenAtEndMessage = question != nullptr && question->isVisible();
            return int(QMessageBox::Ok);
        }
        // The question stays open, as a user would leave it, while the pass
        // runs to its end; a guard answers No if nothing closes it.
        question = &box;
        QTimer::singleShot(60000, &box, [&box] { box.button(QMessageBox::No)->click(); });
        hold.release();
        questionAnswer = box.exec();
        return questionAnswer;
    };
    T::form(w).StopRepairProcessBtn->click();
    finishPass(w);

    ASSERT_EQ(shown.size(), 2); // the question, then the end-of-pass message
    EXPECT_FALSE(questionOpenAtEndMessage);
    EXPECT_EQ(questionAnswer, int(QMessageBox::No));
    EXPECT_EQ(globalState.stopRequested, 0);
    EXPECT_EQ(completed.size(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(T::repairList(w)->topLevelItem(i)->text(3).isEmpty()) << i;
    expectPageAfterPass(w);
}

TEST_F(RepairPage, BackEmptiesTheRepairListAndWipesTheWorkFolder)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    Ui::Q_Dialog& f = T::form(w);
    const QString work = globalState.workFolder;
    ASSERT_FALSE(filesBelow(work).isEmpty());
    globalState.invalidFileCount = 1;
    T::fileList(w)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);

    f.BackBtn->click();
    EXPECT_TRUE(filesBelow(work).isEmpty());
    EXPECT_TRUE(QDir(work + "Thumbnail Repaired").exists());
    EXPECT_EQ(T::repairList(w)->topLevelItemCount(), 0);
    EXPECT_FALSE(f.frame2->isVisible());
    EXPECT_TRUE(f.frame->isVisible());
    EXPECT_EQ(T::fileList(w)->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(f.checkBox1->checkState(), Qt::Checked);
    for (QPushButton* button : {f.AddFilesBtnN, f.RemovFileBtnN, f.StartRepairFilesBtnN})
        EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
    EXPECT_FALSE(g_repairRowsListed);
    EXPECT_EQ(globalState.invalidFileCount, 0);
    EXPECT_EQ(globalState.repairPageShown, 0);

    // A later pass into the same folder wipes what was left there first.
    ASSERT_TRUE(testsupport::writeFile(work + "Thumbnail Repaired/stale.jpg", "old"));
    w.OnSaveWindow();
    finishPass(w);
    EXPECT_FALSE(QFile::exists(work + "Thumbnail Repaired/stale.jpg"));
}

} // namespace
