// A click on a repair-list row: the save button, the select-all box and the
// preview of the row's repaired image.

#include "tests/ui/WindowHarness.h"

#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

namespace {

using windowtest::WindowTest;

// Adds previewSize to WindowTest, for reading what the preview shows.
class RowPreview : public WindowTest {
protected:
    // Returns the size of the first pixmap item in the preview's scene, or an empty size when
    // there is no scene or no pixmap.
    static QSize previewSize(BrowseRepairDlg& w)
    {
        QGraphicsScene* scene = T::form(w).graphicsView->scene();
        if (scene == nullptr)
            return {};
        for (QGraphicsItem* item : scene->items())
            if (auto* picture = dynamic_cast<QGraphicsPixmapItem*>(item))
                return picture->pixmap().size();
        return {};
    }
};

TEST_F(RowPreview, PreviewShowsTheRowsImageScaledIntoTheView)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    auto click = [&](QTreeWidgetItem* row) { emit list->itemClicked(row, 0); };

    // A 4000 by 3000 image fit into 407 by 290 is bound by the height: 290 times 4/3 is 386.7,
    // kept as 386 wide.
    click(list->topLevelItem(1)); // 4000 by 3000
    EXPECT_FALSE(f.Preview_Label->isVisible());
    EXPECT_TRUE(f.graphicsView->isVisible());
    EXPECT_EQ(f.graphicsView->size(), QSize(407, 290));
    EXPECT_EQ(f.graphicsView->sceneRect(), QRectF(0, 0, 407, 290));
    EXPECT_EQ(previewSize(w), QSize(386, 290));

    // A 300 by 200 image is bound by the width: 407 times 2/3 gives 271 high.
    click(list->topLevelItem(0)); // 300 by 200, enlarged
    EXPECT_EQ(previewSize(w), QSize(407, 271));

    // 20 by 10 is enlarged to 407 by 203.
    click(list->topLevelItem(0)->child(1)); // photo_[T2].jpg, 20 by 10
    EXPECT_EQ(previewSize(w), QSize(407, 203));

    // A row whose file the work folder does not hold shows the placeholder
    // picture (absent where the program's pictures are not compiled in).
    QFile::remove(globalState.workFolder + "photo.jpg");
    click(list->topLevelItem(0));
    // The placeholder is expected fit into the view with its aspect kept, or no picture at all
    // when the resource loads empty.
    const QSize placeholder = QImage(":/images/preview.png").size();
    EXPECT_EQ(previewSize(w), placeholder.isEmpty() ? QSize() : placeholder.scaled(407, 290, Qt::KeepAspectRatio));
}

TEST_F(RowPreview, RowClicksAndSelectAllDecideTheSaveButton)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    QList<QTreeWidgetItem*> rows;
    // The iterator visits thumbnail child rows too, giving five rows in all.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        rows << *it;
    ASSERT_EQ(rows.size(), 5);

    rows[0]->setCheckState(0, Qt::Unchecked);
    emit list->itemClicked(rows[0], 0);
    EXPECT_TRUE(f.checkBox1_2->isTristate());
    EXPECT_EQ(f.checkBox1_2->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(f.SaveRepairBtn->isEnabled());
    for (QTreeWidgetItem* row : rows)
        row->setCheckState(0, Qt::Unchecked);
    // With every row unchecked, a click on any row leaves the box Unchecked and disables Save.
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
    f.checkBox1_2->click();
    for (QTreeWidgetItem* row : rows)
        EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(f.SaveRepairBtn->isEnabled());
}

} // namespace
