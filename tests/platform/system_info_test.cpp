// The about box's system information: which name and version pair is shown.

#include "platform/SystemInfo.h"

#include <QSysInfo>
#include <gtest/gtest.h>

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

TEST(SystemInfo, ValuesComeFromTheSystem)
{
    const OsNameVersion os = platform::operatingSystem();
    if (QSysInfo::prettyProductName().size() > 6) {
        EXPECT_EQ(os.name, QSysInfo::prettyProductName());
        EXPECT_EQ(os.version, QSysInfo::productVersion());
    } else {
        EXPECT_EQ(os.name, QSysInfo::kernelType());
        EXPECT_EQ(os.version, QSysInfo::kernelVersion());
    }
    EXPECT_EQ(platform::computerName(), QSysInfo::machineHostName());
}

} // namespace
