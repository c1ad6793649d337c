// BrowseRepairDlg's shell: the state the window opens in and moving the
// frameless window by its background.

#include "tests/ui/WindowHarness.h"

#include <QTest>

#include <cstdlib>

namespace {

using windowtest::WindowTest;

// Adds nothing of its own to WindowTest; it only gives these window tests their group name.
class MainWindow : public WindowTest {
};

// Checks the window right after show(): the file page (frame) is up, the repair page (frame2) is
// hidden, only the top-bar buttons and the add-files prompt are visible, and the list and
// selection controls start out empty or disabled.
TEST_F(MainWindow, OpensFramelessOnTheFilePage)
{
    BrowseRepairDlg w;
    w.show();
    // Bound by reference, so every check below reads the live widgets of this window's form.
    Ui::Q_Dialog& f = T::form(w);
    // A fixed 800 by 560 size together with the frameless flag is why the window has to be moved
    // by dragging its background.
    EXPECT_EQ(w.size(), QSize(800, 560));
    EXPECT_EQ(w.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CorvaneZentrikJPEGRepair"));

    EXPECT_TRUE(f.frame->isVisible());
    EXPECT_FALSE(f.frame2->isVisible());
    // Each check streams the widget's object name, so a failure says which widget broke the
    // expectation.
    for (QWidget* shown : {static_cast<QWidget*>(f.MenuBtn), static_cast<QWidget*>(f.MinimiseBtn),
             static_cast<QWidget*>(f.CloseBtn), static_cast<QWidget*>(f.Add_FilesmainString),
             static_cast<QWidget*>(T::bigAddButton(w))})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    // The menu items stay hidden until the menu button is clicked, and the small add, remove and
    // start buttons appear only once files are listed.
    for (QWidget* hidden : {static_cast<QWidget*>(f.AbutBtn), static_cast<QWidget*>(f.HelpBtn),
             static_cast<QWidget*>(f.UpdateBtn), static_cast<QWidget*>(f.SeperateLbl),
             static_cast<QWidget*>(f.AddFilesBtnN), static_cast<QWidget*>(f.RemovFileBtnN),
             static_cast<QWidget*>(f.StartRepairFilesBtnN)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_FALSE(f.checkBox1->isEnabled());
    EXPECT_FALSE(f.label_2->isEnabled());
    // The file list starts with no columns at all, not merely with no rows.
    EXPECT_EQ(T::fileList(w)->columnCount(), 0);
    EXPECT_EQ(T::fileList(w)->geometry(), QRect(24, 226, 750, 250));

    // The thumbnail box starts checked yet disabled, so thumbnails are shown by default before the
    // user can change it.
    EXPECT_EQ(f.ThumbChkbx->checkState(), Qt::Checked);
    EXPECT_FALSE(f.ThumbChkbx->isEnabled());
    EXPECT_FALSE(f.ShowLabl->isEnabled());
    EXPECT_FALSE(f.SelectAll_labl->isEnabled());
    EXPECT_EQ(f.AbutBtn->toolTip(), QStringLiteral("About"));
    EXPECT_EQ(f.BackBtn->toolTip(), QStringLiteral("Back"));
}

// The mean difference of two pictures of one size, per channel.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Adds the red, green and blue gaps of one pixel pair; for (200,30,30) against
            // (240,240,240) that is 40 + 210 + 210 = 460. Pixels of b are read at a's coordinates,
            // so b must be at least as large as a.
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Dividing by three channels times the pixel count gives an average per channel in 0..255; a
    // single pixel pair of the example above gives 460 / 3 ≈ 153.3.
    return sum / (3.0 * a.width() * a.height());
}

// A disabled picture button shows its own picture dimmed: between the
// enabled picture and the bare background behind it.
TEST_F(MainWindow, DisabledButtonsShowTheirPictureDimmed)
{
    BrowseRepairDlg w;
    w.show();
    // One listed file makes the start and remove buttons visible and enabled, which the asserts
    // below rely on.
    add(w, {file("a.jpg", testsupport::encodeJpeg(40, 30))});
    Ui::Q_Dialog& f = T::form(w);
    // A picture of its own, drawn the way the form draws the program's
    // (which the tests do not compile in).
    QImage picture(105, 35, QImage::Format_RGB32);
    // A flat colour makes any dimming show up as an even shift over the whole button rather than
    // in a few pixels.
    picture.fill(QColor(200, 30, 30));
    const QString picturePath = files.path() + "/button.png";
    ASSERT_TRUE(picture.save(picturePath));
    for (QPushButton* button : {f.StartRepairFilesBtnN, f.RemovFileBtnN}) {
        SCOPED_TRACE(button->objectName().toStdString());
        button->setStyleSheet("QPushButton{image: url(" + picturePath + "); border: none;}");
        // Grabs only the button's rectangle from the window and converts it to RGB32, so the ==
        // comparison and the pixel reads see the same format every time.
        const auto look = [&] { return w.grab(button->geometry()).toImage().convertToFormat(QImage::Format_RGB32); };
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        const QImage enabled = look();
        f.checkBox1->click(); // unchecks every row: nothing to repair or remove
        ASSERT_FALSE(button->isEnabled());
        const QImage disabled = look();
        // With the button hidden, the same rectangle shows what lies behind it; this is the
        // baseline for both differences.
        button->hide();
        const QImage background = look();
        button->show();
        // The second click checks every row again, which must enable the button again.
        f.checkBox1->click();
        ASSERT_TRUE(button->isEnabled());
        EXPECT_EQ(look(), enabled) << "enabled again, the picture is whole again";

        const double full = meanDifference(enabled, background);
        const double dimmed = meanDifference(disabled, background);
        // With full = 150, for example, dimmed must fall between 22.5 and 105 to pass both bounds
        // below.
        EXPECT_GT(full, 10.0) << "the button has a picture";
        EXPECT_GT(dimmed, full * 0.15) << "the disabled button still shows its picture";
        EXPECT_LT(dimmed, full * 0.7) << "and shows it dimmed";
    }
}

// The window follows the pointer only when the left button is released, moving by the travel
// between the left press and that release.
TEST_F(MainWindow, MovesByThePointersTravelOnlyWhenTheLeftButtonIsReleased)
{
    BrowseRepairDlg w;
    w.show();
    w.move(100, 100);
    QWidget* background = T::form(w).frame;
    const QPoint start = w.pos();

    // Press at (400,150), move to (500,170), release there: the travel is (100,20), which is the
    // offset expected below.
    QTest::mousePress(background, Qt::LeftButton, {}, QPoint(400, 150));
    QTest::mouseMove(background, QPoint(500, 170));
    EXPECT_EQ(w.pos(), start) << "the window stays put while the button is held";
    QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(500, 170));
    EXPECT_EQ(w.pos(), start + QPoint(100, 20));

    // A release that no left press on the window preceded moves nothing.
    const QPoint moved = w.pos();
    // A right-button press does not start a drag, so the later left release finds no start point
    // and leaves the window where it is.
    QTest::mousePress(background, Qt::RightButton, {}, QPoint(10, 300));
    QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(60, 320));
    EXPECT_EQ(w.pos(), moved);
}

} // namespace
