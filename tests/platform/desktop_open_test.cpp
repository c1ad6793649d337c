// Showing a folder or document with the desktop's real opener: xdg-open is
// started with the path's URL, its exit status says whether anything was
// opened, and no opener at all is said at once.

#include "platform/DesktopOpen.h"
#include "platform/PathBytes.h"
#include "tests/support/OpenerOnPath.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::OpenOutcome;
using testsupport::OpenerOnPath;

// The outcome reported for path, once the opener has ended.
std::optional<OpenOutcome> openAndWait(const QString& path)
{
    std::optional<OpenOutcome> outcome;
    platform::openExistingLocalPath(path, [&outcome](OpenOutcome o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 30000));
    return outcome;
}

TEST(DesktopOpen, TheOpenersExitStatusDecides)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Fotos #1 ?ünï 100%";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each opener leaves what it was given, then ends as the case says.
    const QByteArray keepGiven = "printf '%s' \"$1\" > \"$(dirname \"$0\")/given\"; ";
    struct Case {
        const char* what;
        QByteArray ending;
        OpenOutcome outcome;
    };
    const Case cases[] = {
        {"opened", "exit 0", OpenOutcome::Opened},
        {"no handler", "exit 3", OpenOutcome::NoProgram},
        {"killed", "kill -9 $$", OpenOutcome::NoProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenerOnPath opener(keepGiven + c.ending);
        ASSERT_TRUE(opener.ready());
        EXPECT_EQ(openAndWait(folder), c.outcome);
        EXPECT_EQ(QUrl::fromEncoded(testsupport::readFile(opener.file("given"))), QUrl::fromLocalFile(folder))
            << "the path reaches the opener unchanged, as one argument";
    }
}

// A folder whose name is not valid UTF-8 (a Latin-1 byte) is found by its
// bytes and reaches the opener with them, percent-encoded in its URL.
TEST(DesktopOpen, AFolderWhoseNameIsNotValidUtf8ReachesTheOpenerWithItsBytes)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9 #1";
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    OpenerOnPath opener("printf '%s' \"$1\" > \"$(dirname \"$0\")/given\"; exit 0");
    ASSERT_TRUE(opener.ready());
    EXPECT_EQ(openAndWait(platform::pathText(folder)), OpenOutcome::Opened);
    EXPECT_EQ(testsupport::readFile(opener.file("given")), "file://" + QFile::encodeName(dir.path()) + "/caf%E9%20%231");
    rmdir(folder.constData());
}

TEST(DesktopOpen, NoOpenerOrNothingThereIsToldAtOnce)
{
    QTemporaryDir dir;
    OpenerOnPath none("");
    ASSERT_TRUE(none.ready());
    std::optional<OpenOutcome> outcome;
    platform::openExistingLocalPath(dir.path(), [&outcome](OpenOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, OpenOutcome::NoProgram);

    OpenerOnPath opener("touch \"$(dirname \"$0\")/asked\"");
    outcome.reset();
    platform::openExistingLocalPath(dir.path() + "/gone", [&outcome](OpenOutcome o) { outcome = o; });
    EXPECT_EQ(outcome, OpenOutcome::Missing);
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(opener.file("asked"))) << "the desktop is not asked about a missing path";
}

} // namespace
