// MyTreeWidget: the space key leaves the window's lists alone.

#include "tests/ui/WindowHarness.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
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

    // A context-menu request on a row: taken by the list, no menu, and the
    // window never hears of it.
    w.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy windowAsked(&w, &QWidget::customContextMenuRequested);
    const QPoint onRow = list->visualItemRect(list->topLevelItem(0)).center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, onRow, list->viewport()->mapToGlobal(onRow));
    QApplication::sendEvent(list->viewport(), &request);
    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(windowAsked.isEmpty());
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
}

} // namespace
