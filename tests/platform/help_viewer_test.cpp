// The help: one shipped page for each context, handed to the desktop as a
// local file URL, and told apart when missing or when the desktop cannot show it.

#include "platform/DesktopOpen.h"
#include "platform/HelpViewer.h"
#include "tests/support/DesktopStandIn.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test opens through the fixture's desktop and reads back what reached it from
// desktop.opened, and what it answers from desktop.answer.
class HelpViewer : public ::testing::Test {
protected:
    // What became of showing the page of a context.
    static std::optional<platform::OpenOutcome> show(const QString& folder, int context)
    {
        // The outcome is read as soon as the call returns, with no waiting: if the callback has
        // not run by then, the empty optional matches no outcome and the check fails.
        std::optional<platform::OpenOutcome> outcome;
        platform::openExistingLocalPath(platform::helpPagePath(folder, platform::HelpContext(context)),
            [&outcome](platform::OpenOutcome o) { outcome = o; });
        return outcome;
    }

    testsupport::DesktopStandIn desktop;
    // The shipped pages are found in a folder named at build time.
    const QString shipped = QStringLiteral(HALVORA_HELP_PAGES_DIR);
};

TEST_F(HelpViewer, EachContextOpensItsOwnShippedPage)
{
    // Each number is cast to a HelpContext; 0 gets the index page.
    const QList<QPair<int, QString>> cases = {
        {2, "adding-photos.html"}, {3, "repairing.html"}, {4, "getting-started.html"}, {0, "index.html"}};
    QStringList titles;
    for (const auto& c : cases) {
        desktop.opened.clear();
        EXPECT_EQ(show(shipped, c.first), platform::OpenOutcome::Opened) << c.first;
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_TRUE(desktop.opened.first().isLocalFile());
        EXPECT_EQ(desktop.opened.first().toLocalFile(), QDir::cleanPath(shipped + "/" + c.second));
        const QByteArray page = testsupport::readFile(desktop.opened.first().toLocalFile());
        EXPECT_TRUE(page.contains("<title>")) << c.second.toStdString();
        // The title is taken from "<title>" up to "</title>"; after duplicates are removed, four
        // distinct titles show that the four contexts open four different pages.
        titles << QString::fromUtf8(page.mid(page.indexOf("<title>"), page.indexOf("</title>") - page.indexOf("<title>")));
    }
    titles.removeDuplicates();
    EXPECT_EQ(titles.size(), cases.size()) << "every context has a page of its own";
}

TEST_F(HelpViewer, EveryLinkBetweenThePagesLeadsToAShippedFile)
{
    const QStringList pages = QDir(shipped).entryList({"*.html"});
    ASSERT_GE(pages.size(), 4);
    // A value holding '#' or ':' does not match at all, so links with a fragment or a scheme are
    // not checked.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"#:]+)\""));
    for (const QString& page : pages) {
        const QString text = QString::fromUtf8(testsupport::readFile(shipped + "/" + page));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(shipped + "/" + target).isFile()) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST_F(HelpViewer, AMissingPageOrViewerIsToldApart)
{
    QTemporaryDir empty;
    // A page missing from the folder is reported as Missing, and the desktop is never asked.
    EXPECT_EQ(show(empty.path(), 3), platform::OpenOutcome::Missing);
    EXPECT_TRUE(desktop.opened.isEmpty());

    // The page is still handed to the desktop, and the desktop's own answer, NoProgram, becomes
    // the outcome.
    desktop.answer = platform::OpenOutcome::NoProgram;
    EXPECT_EQ(show(shipped, 2), platform::OpenOutcome::NoProgram);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened.first().toLocalFile().endsWith("adding-photos.html"));
}

TEST_F(HelpViewer, FolderWithAwkwardCharactersReachesTheDesktopUnchanged)
{
    QTemporaryDir dir;
    // The doubled and trailing separators, '#', '?', '%' and non-ASCII letters could be misread in
    // a URL; the desktop must get the same folder back, tidied only as cleanPath tidies it.
    const QString folder = dir.path() + "//Fotos #1 ?ünï 100%/";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The outcome starts as NoProgram, so a callback that never runs fails the check that follows.
    platform::OpenOutcome outcome = platform::OpenOutcome::NoProgram;
    platform::openLocalPath(folder, [&outcome](platform::OpenOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, platform::OpenOutcome::Opened);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened.first().isLocalFile());
    EXPECT_EQ(desktop.opened.first().toLocalFile(), QDir::cleanPath(folder));
}

} // namespace
