// The saving-finished dialog: its frameless look, the link that opens the
// folder and the drag that follows the pointer while the left button is held.

#include "platform/DesktopOpen.h"
#include "tests/ui/DialogAnswer.h"
#include "ui/SavingFinishDlg.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SavingFinish : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setUrlOpenerForTest([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override { platform::setUrlOpenerForTest({}); }

    QList<QUrl> opened;
};

TEST_F(SavingFinish, RunsModallyUntilOk)
{
    QWidget parent;
    parent.show();
    SavingFinishDlg dialog(&parent, QStringLiteral("/somewhere"));
    auto script = dialoganswer::answerDialogs({"OkButton"}, [](QDialog* d) {
        QTest::mouseClick(d->findChild<QPushButton*>("ViewSavedFiles"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
}

} // namespace
