// The repair page around a pass: the stop, the way back, the preview, the
// thumbnail and select-all boxes and the page menus.

#include "tests/ui/WindowHarness.h"

#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QSignalSpy>

namespace {

using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::withSegments;
using windowtest::filesBelow;
using windowtest::WindowTest;
using windowtest::waitUntil;

// Adds to WindowTest a stop-question answerer, a prepared pass over photos with thumbnails, and a
// way to read the preview's picture size.
class RepairPage : public WindowTest {
protected:
    // Answers the stop question with the given button, recording that it came.
    void answerStop(QMessageBox::StandardButton button)
    {
        // Each message box is answered through this member: the abort question gets the chosen
        // button, and any other box gets Ok.
        answer = [button](QMessageBox& box) {
            return box.text() == QStringLiteral("Do you want to abort the running process?") ? int(button)
                                                                                            : int(QMessageBox::Ok);
        };
    }

    // Two photos with thumbnails, one of them named in lower case.
    QStringList photosWithThumbnails()
    {
        // Two main images with 1, 2 and 3 thumbnail rows in total: photo.jpg carries two
        // thumbnails in one 0xE1 segment, big.jpg one; with the two main rows that makes the five
        // rows counted later.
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

    static QSize previewSize(BrowseRepairDlg& w)
    {
        // Before any row is previewed the view may have no scene, which gives an empty size.
        QGraphicsScene* scene = T::form(w).graphicsView->scene();
        if (scene == nullptr)
            return {};
        // Returns the size of the first pixmap item found, which is the previewed picture.
        for (QGraphicsItem* item : scene->items())
            if (auto* picture = dynamic_cast<QGraphicsPixmapItem*>(item))
                return picture->pixmap().size();
        return {};
    }
};

// Confirming the stop ends the pass at once: ProcessCompleted never fires, rows with no result are
// hidden, and the page returns to its idle state.
TEST_F(RepairPage, StopConfirmedHidesTheFilesNotTakenUpAndRestoresThePage)
{
    // Six large photos keep the pass running long enough for the progress bar to reach 2 before
    // the stop.
    const QStringList photos = bigPhotos(6);
    BrowseRepairDlg w;
    w.show();
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, photos);
    Ui::Q_Dialog& f = T::form(w);
    ASSERT_TRUE(waitUntil([&] { return f.progressBar->value() >= 2; }));
    EXPECT_TRUE(f.StopRepairProcessBtn->isVisible());
    EXPECT_FALSE(f.BackBtn->isEnabled());
    // The answer must be set before the click, because the click shows the question and waits for
    // it.
    answerStop(QMessageBox::Yes);
    f.StopRepairProcessBtn->click();
    // The thread has already stopped by the time the click returns.
    EXPECT_FALSE(T::thread(w).isRunning());
    finishPass(w);

    EXPECT_EQ(completed.size(), 0);
    // Exactly two boxes appear: the abort question and the message at the end of the pass.
    EXPECT_EQ(shown.size(), 2); // the question, then the end-of-pass message
    MyTreeWidget* list = T::repairList(w);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // A row is hidden exactly when column 3 is empty; the first row always has a result by
        // then.
        EXPECT_EQ(row->isHidden(), row->text(3).isEmpty()) << i;
        EXPECT_EQ(row->checkState(0), Qt::Checked) << i;
    }
    EXPECT_FALSE(list->topLevelItem(0)->isHidden());
    EXPECT_FALSE(f.progressBar->isVisible());
    EXPECT_FALSE(f.StopRepairProcessBtn->isVisible());
    EXPECT_TRUE(f.SaveRepairBtn->isVisible());
    EXPECT_TRUE(f.BackBtn->isEnabled());
    EXPECT_TRUE(f.checkBox1_2->isEnabled());
    EXPECT_TRUE(f.SelectAll_labl->isEnabled());
    EXPECT_EQ(globalState.fileInProgress, 0);
    EXPECT_EQ(globalState.repairRunning, 0);
    EXPECT_TRUE(globalState.sourcePath.isEmpty());
}

// Answering No lets the pass finish: ProcessCompleted fires once and all three rows get a result
// in column 3.
TEST_F(RepairPage, StopRefusedLetsThePassRunToItsEnd)
{
    BrowseRepairDlg w;
    w.show();
    QSignalSpy completed(&T::thread(w), &QRepairThread::ProcessCompleted);
    start(w, bigPhotos(3));
    Ui::Q_Dialog& f = T::form(w);
    ASSERT_TRUE(waitUntil([&] { return f.progressBar->value() >= 1; }));
    answerStop(QMessageBox::No);
    f.StopRepairProcessBtn->click();
    finishPass(w);
    EXPECT_EQ(completed.size(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(T::repairList(w)->topLevelItem(i)->text(3).isEmpty());
}

// Back empties the repair list and the work folder, re-checks every file row and resets the
// counters, while keeping the "Thumbnail Repaired" folder.
TEST_F(RepairPage, BackEmptiesTheRepairListAndWipesTheWorkFolder)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    Ui::Q_Dialog& f = T::form(w);
    const QString work = globalState.workFolder;
    ASSERT_FALSE(filesBelow(work).isEmpty());
    // A nonzero count and an unchecked file row prove that Back resets both.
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
    // OnSaveWindow starts another pass into the same work folder, which must clear the stale file
    // first.
    w.OnSaveWindow();
    finishPass(w);
    EXPECT_FALSE(QFile::exists(work + "Thumbnail Repaired/stale.jpg"));
}

// The preview scales each picture to fit 407 by 290 while keeping its aspect ratio.
TEST_F(RepairPage, PreviewShowsTheRowsImageScaledIntoTheView)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    auto click = [&](QTreeWidgetItem* row) { emit list->itemClicked(row, 0); };

    click(list->topLevelItem(1)); // 4000 by 3000
    EXPECT_FALSE(f.Preview_Label->isVisible());
    EXPECT_TRUE(f.graphicsView->isVisible());
    EXPECT_EQ(f.graphicsView->size(), QSize(407, 290));
    EXPECT_EQ(f.graphicsView->sceneRect(), QRectF(0, 0, 407, 290));
    // 4000 by 3000 is limited by height: 290 / 3000 × 4000 ≈ 386.7, giving 386 by 290.
    EXPECT_EQ(previewSize(w), QSize(386, 290));

    click(list->topLevelItem(0)); // 300 by 200, enlarged
    // 300 by 200 is limited by width: 407 × 200 / 300 ≈ 271.3, giving 407 by 271.
    EXPECT_EQ(previewSize(w), QSize(407, 271));

    click(list->topLevelItem(0)->child(1)); // photo_[T2].jpg, 20 by 10
    // 20 by 10 gives 407 by 203.5, stored as 203.
    EXPECT_EQ(previewSize(w), QSize(407, 203));

    // A row whose file the work folder does not hold shows the placeholder
    // picture (absent where the program's pictures are not compiled in).
    QFile::remove(globalState.workFolder + "photo.jpg");
    click(list->topLevelItem(0));
    const QSize placeholder = QImage(":/images/preview.png").size();
    // An empty QImage means the placeholder resource is absent, so an empty preview size is
    // expected.
    EXPECT_EQ(previewSize(w), placeholder.isEmpty() ? QSize() : placeholder.scaled(407, 290, Qt::KeepAspectRatio));
}

// The select-all box follows row clicks (partial, checked, unchecked), and the save button is
// enabled while any row is checked.
TEST_F(RepairPage, RowClicksAndSelectAllDecideTheSaveButton)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    QList<QTreeWidgetItem*> rows;
    // The iterator walks child rows too: two photos plus three thumbnails give the five rows.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        rows << *it;
    ASSERT_EQ(rows.size(), 5);

    // One unchecked row turns select-all tristate and partly checked, while the save button stays
    // enabled.
    rows[0]->setCheckState(0, Qt::Unchecked);
    emit list->itemClicked(rows[0], 0);
    EXPECT_TRUE(f.checkBox1_2->isTristate());
    EXPECT_EQ(f.checkBox1_2->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(f.SaveRepairBtn->isEnabled());
    for (QTreeWidgetItem* row : rows)
        row->setCheckState(0, Qt::Unchecked);
    emit list->itemClicked(rows[4], 0);
    EXPECT_EQ(f.checkBox1_2->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.SaveRepairBtn->isEnabled());

    // Select all reaches hidden thumbnail rows too.
    f.ThumbChkbx->click();
    f.checkBox1_2->click();
    EXPECT_FALSE(f.checkBox1_2->isTristate());
    for (QTreeWidgetItem* row : rows)
        EXPECT_EQ(row->checkState(0), Qt::Checked);
    EXPECT_TRUE(f.SaveRepairBtn->isEnabled());
    // A second click unchecks every row, hidden or not, and the save button becomes disabled.
    f.checkBox1_2->click();
    for (QTreeWidgetItem* row : rows)
        EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(f.SaveRepairBtn->isEnabled());
}

// The thumbnail box hides and shows only thumbnail rows; main rows and rows without a resolution
// keep their visibility.
TEST_F(RepairPage, ShowThumbnailHidesAndShowsTheThumbnailRows)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    QTreeWidgetItem* photo = list->topLevelItem(0);
    // The lower-case marker checks that thumbnail rows are recognised regardless of letter case.
    photo->child(1)->setText(0, QStringLiteral("photo_[t2].jpg"));
    QTreeWidgetItem* unresolved = list->topLevelItem(1);
    // Clearing column 3 and hiding the row makes it a row without a resolution.
    unresolved->setText(3, QString());
    unresolved->setHidden(true);

    f.ThumbChkbx->click();
    EXPECT_EQ(f.ThumbChkbx->checkState(), Qt::Unchecked);
    EXPECT_TRUE(photo->child(0)->isHidden());
    EXPECT_TRUE(photo->child(1)->isHidden());
    EXPECT_FALSE(photo->isHidden());
    f.ThumbChkbx->click();
    EXPECT_FALSE(photo->child(0)->isHidden());
    EXPECT_FALSE(photo->child(1)->isHidden());
    EXPECT_TRUE(unresolved->isHidden()) << "a row without a resolution keeps its visibility";
    EXPECT_TRUE(f.ShowLabl->isEnabled());
}

// Each page's menu button toggles its menu items; on the repair page the update item is disabled
// while a pass runs.
TEST_F(RepairPage, MenuButtonsFlipTheirPagesMenu)
{
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
    // Disabled first, to show that opening the menu enables the update button again.
    f.UpdateBtn->setEnabled(false);
    f.MenuBtn->click();
    for (QWidget* item : {static_cast<QWidget*>(f.AbutBtn), static_cast<QWidget*>(f.SeperateLbl),
             static_cast<QWidget*>(f.HelpBtn), static_cast<QWidget*>(f.UpdateBtn)})
        EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
    EXPECT_TRUE(f.UpdateBtn->isEnabled());
    f.MenuBtn->click();
    EXPECT_FALSE(f.AbutBtn->isVisible());
    EXPECT_FALSE(f.UpdateBtn->isVisible());

    // On the repair page the update button stays disabled while a pass runs.
    start(w, bigPhotos(3));
    ASSERT_TRUE(waitUntil([&] { return f.frame2->isVisible(); }));
    EXPECT_FALSE(f.UpdateBtn_2->isVisible());
    f.MenuBtn_2->click();
    EXPECT_TRUE(f.UpdateBtn_2->isVisible());
    // Guarded because the pass can end before this point, after which the button may be enabled.
    if (globalState.repairRunning != 0) {
        EXPECT_FALSE(f.UpdateBtn_2->isEnabled());
    }
    finishPass(w);
    // The first click closes the menu that was open while the pass ran; the second opens it again
    // with the pass over.
    f.MenuBtn_2->click();
    f.MenuBtn_2->click();
    EXPECT_TRUE(f.UpdateBtn_2->isVisible());
    EXPECT_TRUE(f.UpdateBtn_2->isEnabled());
}

} // namespace
