// The about box's system information: which name and version pair is shown.

#include "platform/SystemInfo.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::OsNameVersion;

TEST(SystemInfo, LongerNameThanSixCharactersKeepsTheFirstPair)
{
    struct Case {
        QString firstName;
        bool firstKept;
    };
    const Case cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", true},
        {"Linux 7", true},  // seven characters
        {"Linux6", false},  // exactly six
        {"", false},
    };
    const OsNameVersion fallback {"linux", "6.1.0"};
    for (const Case& c : cases) {
        const OsNameVersion chosen = platform::choosePair({c.firstName, "12"}, fallback);
        EXPECT_EQ(chosen.name, c.firstKept ? c.firstName : QStringLiteral("linux")) << c.firstName.toStdString();
        EXPECT_EQ(chosen.version, c.firstKept ? QStringLiteral("12") : QStringLiteral("6.1.0"));
    }
    // The fallback replaces the first pair even where it is empty.
    const OsNameVersion empty = platform::choosePair({"Linux", "12"}, {"", ""});
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.version.isEmpty());
}

// Checked against what the system itself says, read here without Qt: the
// distribution's os-release file and the kernel's host name.
TEST(SystemInfo, ValuesComeFromTheSystem)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(platform::computerName(), QString::fromLocal8Bit(host));

    QSettings release(QStringLiteral("/etc/os-release"), QSettings::IniFormat);
    const QString pretty = release.value(QStringLiteral("PRETTY_NAME")).toString();
    if (pretty.size() <= 6)
        GTEST_SKIP() << "no distribution name in /etc/os-release to compare with";
    const OsNameVersion os = platform::operatingSystem();
    EXPECT_EQ(os.name, pretty);
    EXPECT_EQ(os.version, release.value(QStringLiteral("VERSION_ID")).toString());
}

} // namespace
