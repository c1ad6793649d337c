// The saving-finished dialog: its frameless look, the link that opens the
// folder and the drag that follows the pointer while the left button is held.

#include "platform/DesktopOpen.h"
#include "tests/support/DesktopStandIn.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/DialogAnswer.h"
#include "ui/SavingFinishDlg.h"
#include "ui/WindowMessages.h"
#include "tests/update/MessageBoxAnswer.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SavingFinish : public ::testing::Test {
protected:
    testsupport::DesktopStandIn desktop;
};

TEST_F(SavingFinish, RunsModallyUntilOkAndItsLinkOpensTheFolderEachTime)
{
    QWidget parent;
    parent.show();
    QTemporaryDir card;
    const QString folder = card.path() + QStringLiteral("//Fotos été #1/Holiday_Repaired");
    ASSERT_TRUE(QDir().mkpath(folder));
    SavingFinishDlg dialog(&parent, folder);
    auto script = dialoganswer::answerDialogs({"OkButton"}, [](QDialog* d) {
        auto* link = d->findChild<QPushButton*>("ViewSavedFiles");
        QTest::mouseClick(link, Qt::LeftButton);
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(folder));
    EXPECT_EQ(desktop.opened, QList<QUrl>({url, url}));
}

// A folder that has gone, or no program to show it: a message names the
// folder, and the dialog stays open.
TEST_F(SavingFinish, AFolderThatCannotBeOpenedIsNamedInAMessage)
{
    QTemporaryDir card;
    const QString present = card.path() + "/Holiday_Repaired";
    ASSERT_TRUE(QDir().mkpath(present));
    testsupport::MessageBoxAnswerer user;
    QStringList& shown = user.texts;
    desktop.answer = platform::OpenOutcome::NoProgram;
    struct Case {
        QString folder;
        QString says;
    };
    const QList<Case> cases = {
        {card.path() + "/gone", "The folder could not be found:\n"},
        {present, "No program was found to open the folder."},
    };
    for (const Case& c : cases) {
        shown.clear();
        SavingFinishDlg dialog(nullptr, c.folder);
        dialog.show();
        QTest::mouseClick(dialog.ViewSavedFiles, Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1) << c.folder.toStdString();
        EXPECT_TRUE(shown.first().startsWith(c.says)) << shown.first().toStdString();
        EXPECT_TRUE(shown.first().endsWith(QDir::toNativeSeparators(c.folder))) << shown.first().toStdString();
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(desktop.opened, QList<QUrl>({QUrl::fromLocalFile(present)})) << "a missing folder is not handed over";
}

// The window has no title bar: a press of the left button on the picture or
// a free area, then moves with it held, carry the window along at once.
TEST_F(SavingFinish, FollowsThePointerWhileTheLeftButtonIsHeld)
{
    SavingFinishDlg dialog(nullptr, QStringLiteral("/somewhere"));
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, testsupport::kStateWaitMs));
    const QPoint start = dialog.pos();

    QTest::mousePress(dialog.label_2, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(dialog.label_2, QPoint(40, 30));
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
    // A right press while the left is held keeps the left press's offset.
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(300, 170));
    QTest::mouseMove(&dialog, QPoint(5, 5));
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20) + QPoint(5, 5) - (QPoint(10, 10) + dialog.label_2->pos()));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
    const QPoint dropped = dialog.pos();

    // A move with no button held, and a drag begun on a button, leave it.
    QTest::mouseMove(&dialog, QPoint(200, 150));
    EXPECT_EQ(dialog.pos(), dropped);
    QTest::mousePress(dialog.OkButton, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(dialog.OkButton, QPoint(60, 25));
    QTest::mouseRelease(dialog.OkButton, Qt::LeftButton, {}, QPoint(60, 25));
    EXPECT_EQ(dialog.pos(), dropped);
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(20, 150));
    QTest::mouseMove(&dialog, QPoint(50, 160));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(50, 160));
    EXPECT_EQ(dialog.pos(), dropped);
}

} // namespace
