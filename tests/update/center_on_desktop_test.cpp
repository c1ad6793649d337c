// Where the update dialogs stand on the desktop: centred, fifty pixels above the middle.
#include "update/CenterOnDesktop.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QSize>

#include <gtest/gtest.h>

TEST(CenterOnDesktop, CentresFiftyPixelsAboveTheMiddle)
{
    EXPECT_EQ(centeredOnDesktop(QSize(1024, 768), QSize(491, 366)), QPoint(266, 151));
    EXPECT_EQ(centeredOnDesktop(QSize(400, 300), QSize(491, 366)), QPoint(-45, -83));
}

TEST(CenterOnDesktop, MovesADialogOfTheUpdatesSizeOnTheScreen)
{
    // The offscreen screen the tests run on is 800 by 800: a 491 by 366
    // dialog goes to (154, 167), the half pixel dropped.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    if (screen->virtualSize() != QSize(800, 800))
        GTEST_SKIP() << "not the offscreen platform's screen of 800 by 800";
    QDialog dialog;
    dialog.setFixedSize(491, 366);
    centerOnDesktop(&dialog);
    EXPECT_EQ(dialog.pos(), QPoint(154, 167));
}
