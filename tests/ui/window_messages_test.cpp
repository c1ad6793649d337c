// The window's openers with the desktop's real opener failing: "Click here"
// after a save, "View User License" and Help each say that no program was
// found, as when there is no opener at all.

#include "platform/HelpViewer.h"
#include "tests/support/OpenerOnPath.h"
#include "tests/ui/WindowHarness.h"
#include "ui/AboutDlg.h"
#include "ui/SavingFinishDlg.h"

#include <QFileInfo>
#include <QTest>

namespace {

using windowtest::WindowTest;

class FailingOpener : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        globalState.appDirPath = QFileInfo(QStringLiteral(HALVORA_HELP_PAGES_DIR)).path();
        ASSERT_TRUE(testsupport::writeFile(files.path() + "/Eula.pdf", "%PDF-1.4"));
    }
    void TearDown() override
    {
        // Cleared so the next test does not inherit this fixture's folder.
        globalState.appDirPath.clear();
        WindowTest::TearDown();
    }
};

TEST_F(FailingOpener, EachOpenerSaysNoProgramWasFound)
{
    BrowseRepairDlg w;
    w.show();
    SavingFinishDlg finished(&w, files.path());
    AboutDlg about(&w);
    const QString eula = files.path() + "/Eula.pdf";
    const QString helpPage = platform::helpPagePath(globalState.appDirPath + "/help", platform::HelpContext::GettingStarted);
    struct Case {
        const char* what;
        std::function<void()> click;
        QString told;
    };
    const QList<Case> cases = {
        {"Click here", [&] { finished.ViewSavedFiles->click(); },
            "No program was found to open the folder.\nOpen it in your file manager:\n"
                + QDir::toNativeSeparators(files.path())},
        {"View User License",
            [&] {
                // The license is looked up under appDirPath, so it points at the folder holding
                // Eula.pdf only for this click, then goes back for the Help case.
                globalState.appDirPath = files.path();
                about.LicenseButton->click();
                globalState.appDirPath = QFileInfo(QStringLiteral(HALVORA_HELP_PAGES_DIR)).path();
            },
            "No program was found to show the user license.\nOpen this document yourself:\n"
                + QDir::toNativeSeparators(eula)},
        {"Help", [&] { T::form(w).HelpBtn->click(); },
            "No program was found to show the help.\nOpen this page in a web browser:\n"
                + QDir::toNativeSeparators(QDir::cleanPath(helpPage))},
    };
    // "exit 3" is an opener that runs and fails; the empty script stands for no opener at all, and
    // both must give the same messages.
    for (const QByteArray& opener : {QByteArray("exit 3"), QByteArray()}) {
        SCOPED_TRACE(opener.isEmpty() ? "no opener" : "opener failing");
        testsupport::OpenerOnPath onPath(opener);
        ASSERT_TRUE(onPath.ready());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Emptied per case so the exact-match check sees only this click's message.
            shown.clear();
            c.click();
            EXPECT_TRUE(windowtest::waitUntil([this] { return !shown.isEmpty(); }, 30000));
            EXPECT_EQ(shown, QStringList {c.told});
        }
    }
}

TEST_F(FailingOpener, AnOpenerThatWorksIsNotQuestioned)
{
    // The script leaves a file named "asked" beside itself, showing that it really ran.
    testsupport::OpenerOnPath onPath("touch \"$(dirname \"$0\")/asked\"");
    ASSERT_TRUE(onPath.ready());
    SavingFinishDlg finished(nullptr, files.path());
    finished.ViewSavedFiles->click();
    EXPECT_TRUE(windowtest::waitUntil([&] { return QFile::exists(onPath.file("asked")); }, 30000));
    // Waits a little longer so that a late message would still be caught before the check.
    QTest::qWait(300);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
}

} // namespace
