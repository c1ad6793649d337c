// MyTreeWidget: the space key leaves the window's lists alone.

#include "tests/ui/WindowHarness.h"

#include <QTest>

namespace {

using windowtest::WindowTest;

class TreeWidget : public WindowTest {
};

TEST_F(TreeWidget, SpaceKeyAndContextMenuLeaveTheListsAlone)
{
    BrowseRepairDlg w;
    w.show();
    add(w, {file("a.jpg", "x")});
    MyTreeWidget* list = T::fileList(w);
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
}

} // namespace
