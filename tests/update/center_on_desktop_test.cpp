// Where the update dialogs stand on the desktop: centred, fifty pixels above the middle.
#include "update/CenterOnDesktop.h"

#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

TEST(CenterOnDesktop, CentresFiftyPixelsAboveTheMiddle)
{
    EXPECT_EQ(centeredOnDesktop(QSize(1024, 768), QSize(491, 366)), QPoint(266, 151));
    EXPECT_EQ(centeredOnDesktop(QSize(400, 300), QSize(491, 366)), QPoint(-45, -83));
}
