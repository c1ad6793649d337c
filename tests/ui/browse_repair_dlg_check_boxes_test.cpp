// The repair page's "Show Thumbnail" box and the two page menus.

#include "tests/ui/WindowHarness.h"

namespace {

using windowtest::WindowTest;
using windowtest::PassHold;

using PageBoxes = WindowTest;

TEST_F(PageBoxes, ShowThumbnailHidesAndShowsTheThumbnailRows)
{
    BrowseRepairDlg w;
    repairPhotosWithThumbnails(w);
    MyTreeWidget* list = T::repairList(w);
    Ui::Q_Dialog& f = T::form(w);
    QTreeWidgetItem* photo = list->topLevelItem(0);
    photo->child(1)->setText(0, QStringLiteral("photo_[t2].jpg"));
    QTreeWidgetItem* unresolved = list->topLevelItem(1);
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

TEST_F(PageBoxes, MenuButtonsFlipTheirPagesMenu)
{
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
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
    {
        PassHold hold(w, 0);
        start(w, bigPhotos(3));
        ASSERT_TRUE(hold.waitHeld());
        EXPECT_TRUE(f.frame2->isVisible());
        EXPECT_FALSE(f.UpdateBtn_2->isVisible());
        f.MenuBtn_2->click();
        EXPECT_TRUE(f.UpdateBtn_2->isVisible());
        EXPECT_FALSE(f.UpdateBtn_2->isEnabled());
    }
    finishPass(w);
    f.MenuBtn_2->click();
    f.MenuBtn_2->click();
    EXPECT_TRUE(f.UpdateBtn_2->isVisible());
    EXPECT_TRUE(f.UpdateBtn_2->isEnabled());
}

} // namespace
