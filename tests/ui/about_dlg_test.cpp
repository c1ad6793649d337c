// The about box: the computer and the system it names, the support link from
// the product's settings, the licence beside the program, and a new box for
// every click of the window's about button.

#include "platform/DesktopOpen.h"
#include "tests/support/DesktopStandIn.h"
#include "tests/support/XdgConfigFolders.h"
#include "platform/SystemInfo.h"
#include "tests/ui/WindowHarness.h"
#include "ui/AboutDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace {

class About : public windowtest::WindowTest {
protected:
    // Writes the ini where the user settings are looked up, under the organisation folder and
    // application file name; an ASSERT failure here ends only this helper, not the calling test.
    void writeSettings(const QByteArray& ini)
    {
        const QString dir = config.path() + "/user/Corvane Data Recovery";
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(testsupport::writeFile(dir + "/Halvora JPEG Repair.conf", ini));
    }

    // The words the support label shows and the target its link points at.
    static std::pair<QString, QString> supportLink(const AboutDlg& box)
    {
        // Parsing the label's rich text decodes entities, so the plain text is what the user
        // reads; the href is taken from the last anchor fragment in the first block, or stays
        // empty when there is none.
        QTextDocument shown;
        shown.setHtml(box.SupportBtn->text());
        QString href;
        for (auto it = shown.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                href = it.fragment().charFormat().anchorHref();
        return {shown.toPlainText(), href};
    }

    // Declared before configFolders, so its path exists when configFolders is built from it;
    // members are initialised in declaration order.
    QTemporaryDir config;
    testsupport::XdgConfigFolders configFolders{config.path() + "/user", config.path() + "/site"};
    testsupport::DesktopStandIn desktop;
};

TEST_F(About, ShowsTheComputerTheSystemAndTheSupportLinkFromTheSettings)
{
    // The link is quoted with escaped inner quotes, and the name holds tags and an ampersand; both
    // must come back literally, so the label has to escape them.
    writeSettings("[General]\n"
                  "SupportName=Corvane <b>Support</b> & Co\n"
                  "SupportLink=\"https://support.invalid/ask?a=1&b=\\\"x\\\"\"\n");
    AboutDlg box(nullptr);
    EXPECT_EQ(box.UserLabel->text(), QSysInfo::machineHostName());
    const platform::OsNameVersion os = platform::operatingSystem();
    EXPECT_EQ(box.OSLabel->text(), os.name);
    EXPECT_EQ(box.VersionLabel->text(), os.version);
    EXPECT_TRUE(box.SupportBtn->openExternalLinks());
    // The values are shown as written, never read as markup.
    EXPECT_EQ(supportLink(box),
        std::make_pair(QStringLiteral("Corvane <b>Support</b> & Co"), QStringLiteral("https://support.invalid/ask?a=1&b=\"x\"")));
}

TEST_F(About, MissingSupportValuesLeaveTheirPartEmpty)
{
    // Rewriting the settings between the two boxes changes the result, so each box reads the
    // settings when it is built.
    writeSettings("[General]\nSupportName=Help\n");
    EXPECT_EQ(supportLink(AboutDlg(nullptr)), std::make_pair(QStringLiteral("Help"), QString()));
    writeSettings("[General]\n");
    EXPECT_EQ(supportLink(AboutDlg(nullptr)), std::make_pair(QString(), QString()));
}

TEST_F(About, LicenceButtonOpensTheDocumentBesideTheProgram)
{
    // The folder name holds a space and a '#', so the match against QUrl::fromLocalFile checks
    // that the path is passed as a local file.
    globalState.appDirPath = config.path() + "/Halvora JPEG Repair #2";
    ASSERT_TRUE(QDir().mkpath(globalState.appDirPath));
    ASSERT_TRUE(testsupport::writeFile(globalState.appDirPath + "/Eula.pdf", "%PDF-1.4"));
    AboutDlg box(nullptr);
    box.LicenseButton->click();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(config.path() + "/Halvora JPEG Repair #2/Eula.pdf"));
    EXPECT_TRUE(shown.isEmpty());

    // No program for it: a message names the document, as the help does.
    desktop.answer = platform::OpenOutcome::NoProgram;
    box.LicenseButton->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("No program was found to show the user license.")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().endsWith(QDir::toNativeSeparators(globalState.appDirPath + "/Eula.pdf")));

    // Missing: never handed over, and named.
    shown.clear();
    ASSERT_TRUE(QFile::remove(globalState.appDirPath + "/Eula.pdf"));
    box.LicenseButton->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("The user license could not be found:\n")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(QDir::toNativeSeparators(globalState.appDirPath + "/Eula.pdf")));
    // SetUp does not reset appDirPath, so it is cleared here for later tests.
    globalState.appDirPath.clear();
}

TEST_F(About, EveryClickOpensANewModalBoxAndCloseOnlyHidesIt)
{
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
    f.AbutBtn->click();
    QList<AboutDlg*> boxes = w.findChildren<AboutDlg*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_TRUE(boxes.first()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), boxes.first());
    // OK only hides the box: it stays among the window's children.
    boxes.first()->OKButton->click();
    EXPECT_FALSE(boxes.first()->isVisible());

    // A second click builds a new box instead of showing the hidden one, so two children exist and
    // only one is visible.
    f.AbutBtn->click();
    boxes = w.findChildren<AboutDlg*>();
    ASSERT_EQ(boxes.size(), 2);
    int visible = 0;
    for (AboutDlg* box : boxes)
        visible += box->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
}

} // namespace
