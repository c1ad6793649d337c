// The version text rule: which lines announce an update or a major release.
#include "update/VersionRule.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* line1;
    const char* line2;
    bool update;
    bool major;
    const char* newVersion;   // null: none found
};

TEST(VersionRule, LinesAgainstInstalledVersion)
{
    const QString installed = "4.5.0.0";
    const Case cases[] = {
        {"4.5.0.1", "5.0.0.0", true, true, "4.5.0.1"},
        {"4.5.0.0", "4.5.0.0", false, false, nullptr},
        {"5.0.0.0", "", false, true, nullptr},
        {"4.6.0.0", "4.5.2.0", true, false, "4.5.2.0"},   // both qualify; line 2 wins
        {"5.1.0.0", "4.6.0.0", true, true, "4.6.0.0"},
        {"", "", false, false, nullptr},
        // Only a higher digit counts: an older version can read as an update.
        {"4.4.1.0", "", true, false, "4.4.1.0"},
        {"3.6.0.0", "", true, false, "3.6.0.0"},
        // Short lines count missing positions as 0; a lone 5 is a major release.
        {"5", "", false, true, nullptr},
        {"4.5", "", false, false, nullptr},
        // Read character by character: 4.10.0.0 has 1 at position 2 and "." at 4.
        {"4.10.0.", "", false, false, nullptr},
        {"4.x.1.0", "", true, false, "4.x.1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line1) + " / " + c.line2);
        const VersionFinding found = compareVersionLines(c.line1, c.line2, installed);
        EXPECT_EQ(found.updateAvailable, c.update);
        EXPECT_EQ(found.majorUpdateAvailable, c.major);
        EXPECT_EQ(found.newVersionText, c.newVersion ? QString(c.newVersion) : QString());
    }
}

TEST(VersionRule, TwoDigitInstalledPartIsReadByCharacter)
{
    // Installed 4.10.0.0: position 2 holds 1, position 4 a "." counting 0.
    EXPECT_TRUE(compareVersionLines("4.2.0.0", "", "4.10.0.0").updateAvailable);
    EXPECT_TRUE(compareVersionLines("4.1.1.0", "", "4.10.0.0").updateAvailable);
    EXPECT_FALSE(compareVersionLines("4.1.0.0", "", "4.10.0.0").updateAvailable);
}

} // namespace
