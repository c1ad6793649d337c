// Product settings: where the INI files are looked for and which one wins.
#include "platform/ProductSettings.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProductSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedHome = qgetenv("XDG_CONFIG_HOME");
        savedDirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", folder("user").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (folder("site") + ":" + folder("vendor")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", savedHome);
        qputenv("XDG_CONFIG_DIRS", savedDirs);
    }
    QString folder(const QString& name) const { return root.path() + "/" + name; }
    void writeSettings(const QString& configFolder, const QByteArray& ini)
    {
        const QString dir = folder(configFolder) + "/Corvane Data Recovery";
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(testsupport::writeFile(dir + "/Halvora JPEG Repair.conf", ini));
    }

    QTemporaryDir root;
    QByteArray savedHome, savedDirs;
};

TEST_F(ProductSettingsTest, AbsentFilesAndValuesReadAsEmpty)
{
    EXPECT_EQ(platform::productSetting("UpdateLink"), "");
    writeSettings("user", "[General]\nVersion=4.5.0.0\n");
    EXPECT_EQ(platform::productSetting("UpdateLink"), "");
    EXPECT_EQ(platform::productSetting("Version"), "4.5.0.0");
}

TEST_F(ProductSettingsTest, SystemWideFilesComeFirstInTheirListedOrderThenTheUsers)
{
    writeSettings("user", "[General]\nUpdateLink=http://user.invalid/\nSupportName=Mine\nUpdate=u\n");
    writeSettings("vendor", "[General]\nUpdateLink=http://vendor.invalid/\nSupportName=Vendor\n");
    writeSettings("site", "[General]\nUpdateLink=http://site.invalid/\n");
    EXPECT_EQ(platform::productSetting("UpdateLink"), "http://site.invalid/");
    EXPECT_EQ(platform::productSetting("SupportName"), "Vendor");
    EXPECT_EQ(platform::productSetting("Update"), "u");
    const QStringList files = platform::productSettingsFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.first(), folder("site") + "/Corvane Data Recovery/Halvora JPEG Repair.conf");
    EXPECT_EQ(files.last(), folder("user") + "/Corvane Data Recovery/Halvora JPEG Repair.conf");
}

TEST_F(ProductSettingsTest, MultiLineKeysAndTextsWithCommasReadBackWhole)
{
    writeSettings("site",
        "[General]\n"
        "UpdatePublicKey=\"-----BEGIN PUBLIC KEY-----\\nMCowBQYDK2VwAyEA\\n-----END PUBLIC KEY-----\\n\"\n"
        "SupportName=Corvane Data Recovery, Support\n"
        "SupportLink=\"https://support.invalid/a,b\"\n");
    EXPECT_EQ(platform::productSetting("UpdatePublicKey"),
        "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(platform::productSetting("SupportName"), "Corvane Data Recovery, Support");
    EXPECT_EQ(platform::productSetting("SupportLink"), "https://support.invalid/a,b");
}

TEST_F(ProductSettingsTest, AnUnreadableSystemWideFileLeavesTheUsersUnread)
{
    writeSettings("user", "[General]\nUpdateLink=http://user.invalid/\nUpdatePublicKey=mine\n");
    writeSettings("vendor", "[General]\nUpdateLink=http://vendor.invalid/\n");
    EXPECT_TRUE(platform::systemSettingsReadable());
    // A folder where the site's file belongs: there, and unreadable as a
    // file whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(folder("site") + "/Corvane Data Recovery/Halvora JPEG Repair.conf"));
    EXPECT_FALSE(platform::systemSettingsReadable());
    EXPECT_EQ(platform::productSetting("UpdateLink"), "");
    EXPECT_EQ(platform::productSetting("UpdatePublicKey"), "");

    // The user's own file unreadable: the system-wide ones are still sound.
    ASSERT_TRUE(QDir(folder("site")).removeRecursively());
    ASSERT_TRUE(QFile::remove(folder("user") + "/Corvane Data Recovery/Halvora JPEG Repair.conf"));
    ASSERT_TRUE(QDir().mkpath(folder("user") + "/Corvane Data Recovery/Halvora JPEG Repair.conf"));
    EXPECT_TRUE(platform::systemSettingsReadable());
    EXPECT_EQ(platform::productSetting("UpdateLink"), "http://vendor.invalid/");
}

} // namespace
