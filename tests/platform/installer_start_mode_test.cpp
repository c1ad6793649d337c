// The verified installer is made executable only where its name still holds
// the file that verified: never through a link, never another file.
#include "platform/InstallerSignature.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

using platform::InstallerPrepared;

// Uses lstat so a link reports its own mode rather than its target's; keeps only the permission
// bits and gives 0 when nothing stands under the path.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// stat follows links, so a link yields its target's device and inode; a missing path yields a
// value-initialized identity.
platform::FileIdentity identityOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino};
}

TEST(InstallerStartMode, OnlyTheFileThatVerifiedIsMadeExecutable)
{
    const QTemporaryDir folder;
    const QTemporaryDir outside;
    const QString installer = folder.path() + "/CorvaneZentrikRepairforJPEG.exe";
    // Lives in a separate temporary folder, so it can never be the installer under any case's
    // planting.
    const QString elsewhere = outside.path() + "/someone's file";
    const struct {
        const char* what;
        // What stands under the installer's name after it verified; the
        // identity the check recorded.
        std::function<platform::FileIdentity()> plant;
        InstallerPrepared outcome;
    } cases[] = {
        {"the verified file", [&] { return identityOf(installer); }, InstallerPrepared::Executable},
        {"a link to the file the check read", [&] {
             // The recorded identity is the target's, so a check that followed the link would find
             // it matching; the outcome must still be Replaced.
             const platform::FileIdentity verified = identityOf(elsewhere);
             QFile::remove(installer);
             QFile::link(elsewhere, installer);
             return verified;
         }, InstallerPrepared::Replaced},
        {"another file", [&] {
             const platform::FileIdentity verified = identityOf(installer);
             const QString other = folder.path() + "/other";
             testsupport::writeFile(other, "another program");
             ::chmod(QFile::encodeName(other).constData(), 0600);
             ::rename(QFile::encodeName(other).constData(), QFile::encodeName(installer).constData());
             return verified;
         }, InstallerPrepared::Replaced},
        {"nothing", [&] {
             const platform::FileIdentity verified = identityOf(installer);
             QFile::remove(installer);
             return verified;
         }, InstallerPrepared::Replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts over: whatever the previous case left under the name, link or file,
        // goes before both files are rewritten at 0600.
        QFile::remove(installer);
        ASSERT_TRUE(testsupport::writeFile(installer, "the verified installer"));
        ASSERT_TRUE(testsupport::writeFile(elsewhere, "not the program's"));
        ASSERT_EQ(::chmod(QFile::encodeName(installer).constData(), 0600), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0600), 0);
        const platform::FileIdentity verified = c.plant();
        const platform::InstallerPreparation prepared = platform::makeInstallerExecutable(installer, verified);
        EXPECT_EQ(prepared.outcome, c.outcome);
        // The outside file keeps 0600 in every case, which shows the mode change never reaches
        // through a link.
        EXPECT_EQ(modeOf(elsewhere), 0600u);
        if (c.outcome == InstallerPrepared::Executable) {
            EXPECT_EQ(modeOf(installer), 0700u);
        } else if (QFile::exists(installer) && !QFileInfo(installer).isSymLink()) {
            // A plain file still under the name keeps its mode; a link or an empty name is not
            // checked here.
            EXPECT_EQ(modeOf(installer), 0600u);
        }
    }
}

} // namespace
