// Product settings: where the INI files are looked for and which one wins.
#include "platform/ProductSettings.h"

#include "tests/support/ChildStep.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgConfigFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ProductSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString folder(const QString& name) const { return root.path() + "/" + name; }
    void writeSettings(const QString& configFolder, const QByteArray& ini)
    {
        const QString dir = folder(configFolder) + "/Corvane Data Recovery";
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(testsupport::writeFile(dir + "/Halvora JPEG Repair.conf", ini));
    }

    QTemporaryDir root;
    testsupport::XdgConfigFolders configFolders{folder("user"), folder("site") + ":" + folder("vendor")};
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

// A folder on the way to the system-wide file that may not be searched
// (EACCES) hides a file that may set the key: the user's file must not
// supply it. Root searches every folder, so under root the reading is done
// by nobody, in a child running the test below.
TEST(ProductSettingsAccess, AFolderOnTheWayThatMayNotBeSearchedKeepsTheUsersKeyOut)
{
    // Beside the test's own temporary folder, which only its owner may enter.
    QTemporaryDir root(QFileInfo(QDir::tempPath()).path() + "/halvora-settings-XXXXXX");
    ASSERT_TRUE(root.isValid());
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(root.path(), open));
    const QString settings = "/Corvane Data Recovery/Halvora JPEG Repair.conf";
    ASSERT_TRUE(QDir().mkpath(root.path() + "/user/Corvane Data Recovery"));
    ASSERT_TRUE(testsupport::writeFile(root.path() + "/user" + settings, "[General]\nUpdatePublicKey=mine\n"));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/closed/site/Corvane Data Recovery"));
    ASSERT_TRUE(testsupport::writeFile(root.path() + "/closed/site" + settings, "[General]\nVersion=4.5.0.0\n"));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/open"));
    // Root's folder of mode 0700 stops anyone else; a folder of mode 0 stops
    // its owner.
    const bool asRoot = geteuid() == 0;
    ASSERT_TRUE(QFile::setPermissions(root.path() + "/closed", asRoot ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::Permissions()));

    QStringList command = {QCoreApplication::applicationFilePath()};
    if (asRoot)
        command = QStringList {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
    const auto run = [&](const QStringList& arguments, QByteArray* output) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HALVORA_SETTINGS_ROOT", root.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(command.first(), command.mid(1) + arguments);
        const bool ran = child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit;
        if (output != nullptr)
            *output = child.readAll();
        return ran && child.exitCode() == 0;
    };
    if (asRoot && !run({"--gtest_list_tests"}, nullptr)) {
        QFile::setPermissions(root.path() + "/closed", open);
        GTEST_SKIP() << "the test program cannot be run as nobody here";
    }
    QByteArray output;
    EXPECT_TRUE(run(testsupport::childStepArguments("ProductSettingsAccess.ReadBehindAFolderItMayNotSearch"), &output))
        << output.toStdString();
    QFile::setPermissions(root.path() + "/closed", open);
}

// Run by the test above, as a user whom the folder "closed" stops.
HALVORA_CHILD_STEP(ProductSettingsAccess, ReadBehindAFolderItMayNotSearch)
{
    const QString root = qEnvironmentVariable("HALVORA_SETTINGS_ROOT");
    ASSERT_FALSE(root.isEmpty());
    qputenv("XDG_CONFIG_HOME", (root + "/user").toUtf8());
    // Where no system-wide file stands, the user's key is read: this user
    // reaches the user's file.
    qputenv("XDG_CONFIG_DIRS", (root + "/open").toUtf8());
    ASSERT_EQ(platform::productSetting("UpdatePublicKey").toStdString(), "mine");
    ASSERT_TRUE(platform::systemSettingsReadable());

    qputenv("XDG_CONFIG_DIRS", (root + "/closed/site").toUtf8());
    EXPECT_FALSE(platform::systemSettingsReadable());
    EXPECT_EQ(platform::productSetting("UpdatePublicKey").toStdString(), "");
    EXPECT_EQ(platform::productSetting("Version").toStdString(), "");
}

} // namespace
