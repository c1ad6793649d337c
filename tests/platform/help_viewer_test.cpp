// The help: one shipped page for each context, handed to the desktop as a
// local file URL, and a clear message where it cannot be shown.

#include "platform/DesktopOpen.h"
#include "platform/HelpViewer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class HelpViewer : public ::testing::Test {
protected:
    // What the help tells the user for a context; empty when it was shown.
    static QString problem(const QString& folder, int context)
    {
        QString told;
        platform::showHelp(folder, platform::HelpContext(context), [&told](const QString& text) { told = text; });
        return told;
    }

    QList<QUrl> opened;
    bool desktopAnswers = true;
    const platform::StandIn<void(const QUrl&, platform::OpenDone)> desktop {platform::openUrl,
        [this](const QUrl& url, const platform::OpenDone& done) {
            opened << url;
            done(desktopAnswers ? platform::OpenOutcome::Opened : platform::OpenOutcome::NoProgram);
        }};
    const QString shipped = QStringLiteral(HALVORA_HELP_PAGES_DIR);
};

TEST_F(HelpViewer, EachContextOpensItsOwnShippedPage)
{
    const QList<QPair<int, QString>> cases = {
        {2, "adding-photos.html"}, {3, "repairing.html"}, {4, "getting-started.html"}, {0, "index.html"}};
    QStringList titles;
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(problem(shipped, c.first), QString()) << c.first;
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened.first().isLocalFile());
        EXPECT_EQ(opened.first().toLocalFile(), QDir::cleanPath(shipped + "/" + c.second));
        const QByteArray page = testsupport::readFile(opened.first().toLocalFile());
        EXPECT_TRUE(page.contains("<title>")) << c.second.toStdString();
        titles << QString::fromUtf8(page.mid(page.indexOf("<title>"), page.indexOf("</title>") - page.indexOf("<title>")));
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), cases.size()) << "every context has a page of its own";
}

TEST_F(HelpViewer, EveryLinkBetweenThePagesLeadsToAShippedFile)
{
    const QStringList pages = QDir(shipped).entryList({"*.html"});
    ASSERT_GE(pages.size(), 4);
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    for (const QString& page : pages) {
        const QString text = QString::fromUtf8(testsupport::readFile(shipped + "/" + page));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(shipped + "/" + target).isFile()) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST_F(HelpViewer, MissingPageOrViewerGivesAMessageNamingThePage)
{
    QTemporaryDir empty;
    const QString missing = problem(empty.path(), 3);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(missing.contains("could not be found")) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QDir::toNativeSeparators(empty.path() + "/repairing.html")));

    desktopAnswers = false;
    const QString noViewer = problem(shipped, 2);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(noViewer.contains("No program was found")) << noViewer.toStdString();
    EXPECT_TRUE(noViewer.contains("adding-photos.html"));
}

TEST_F(HelpViewer, FolderWithAwkwardCharactersReachesTheDesktopUnchanged)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "//Fotos #1 ?ünï 100%/";
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::OpenOutcome outcome = platform::OpenOutcome::NoProgram;
    platform::openLocalPath(folder, [&outcome](platform::OpenOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, platform::OpenOutcome::Opened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().isLocalFile());
    EXPECT_EQ(opened.first().toLocalFile(), QDir::cleanPath(folder));
}

} // namespace
