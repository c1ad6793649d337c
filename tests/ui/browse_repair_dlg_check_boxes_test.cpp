// The repair page's "Show Thumbnail" box and the two page menus.

#include "tests/ui/WindowHarness.h"

namespace {

using windowtest::WindowTest;
using windowtest::PassHold;

using PageBoxes = WindowTest;

TEST_F(PageBoxes, ShowThumbnailHidesAndShowsTheThumbnailRows)
{
    // A pass stopped while it holds before its second photo: the third,
    // never taken up, has no resolution and is hidden.
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
    {
        // Kept in its own scope so the hold's destructor releases the worker before finishPass
        // waits for it.
        PassHold hold(w, 1);
        // A third, plain source becomes row 2, which the stopped pass never reaches.
        start(w, photosWithThumbnails() << file("later.jpg", testsupport::encodeJpeg(40, 30)));
        ASSERT_TRUE(hold.waitHeld());
        // Yes to the abort question, OK to any other box.
        answer = [](QMessageBox& box) {
            return box.text() == QStringLiteral("Do you want to abort the running process?") ? int(QMessageBox::Yes)
                                                                                            : int(QMessageBox::Ok);
        };
        f.StopRepairProcessBtn->click();
    }
    finishPass(w);
    MyTreeWidget* list = T::repairList(w);
    QTreeWidgetItem* photo = list->topLevelItem(0);
    ASSERT_EQ(photo->childCount(), 2);
    // A lower-case marker on the second thumbnail shows hiding does not depend on the row's name.
    photo->child(1)->setText(0, QStringLiteral("photo_[t2].jpg"));
    QTreeWidgetItem* unresolved = list->topLevelItem(2);
    ASSERT_TRUE(unresolved->text(3).isEmpty());
    ASSERT_TRUE(unresolved->isHidden());

    // The box starts checked, so the first click unchecks it.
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
    // Disabled first, so opening the menu must enable it again on the start page.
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
        // Holding at row 0 keeps the pass running while the repair page's menu is checked.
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
    // The first click closes the menu left open during the pass; the second reopens it with the
    // pass over.
    f.MenuBtn_2->click();
    f.MenuBtn_2->click();
    EXPECT_TRUE(f.UpdateBtn_2->isVisible());
    EXPECT_TRUE(f.UpdateBtn_2->isEnabled());
}

} // namespace
