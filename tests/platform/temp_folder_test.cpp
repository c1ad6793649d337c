// The temporary folder of a running copy, and the clean-up of the folders of
// copies that died.

#include "platform/TempFolder.h"
#include "tests/support/ChildStep.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The user's private folder under its usual name, which a fresh temporary
// folder always leaves free.
QString usualPrivateFolder()
{
    return QDir::tempPath() + "/halvora-" + QString::number(geteuid());
}

// The private folder this running copy works in: the one its folder lies in.
QString privateFolder()
{
    return QFileInfo(platform::systemTempFolder()).path();
}

// Names, to a copy this test program starts, the temporary folder it is to
// share with the starter, as copies of the program share theirs.
const char kSharedTempVariable[] = "HALVORA_TEMP_FOLDER_SHARED_TMP";

// Starts another copy in this copy's temporary folder and waits for it to
// end: as every copy does when it makes its folder, it reaps the folders of
// copies that died. The copy runs behind the given command (an unshare), if
// any.
[[nodiscard]] bool anotherCopyRan(const QStringList& behind = {})
{
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kSharedTempVariable, QDir::tempPath());
    copy.setProcessEnvironment(environment);
    copy.setStandardOutputFile(QProcess::nullDevice());
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = behind;
    command << QCoreApplication::applicationFilePath() << testsupport::childStepArguments("TempFolder.AStartedCopyMakesItsFolder");
    copy.start(command.takeFirst(), command);
    return copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
}

// The copy that anotherCopyRan() starts.
HALVORA_CHILD_STEP(TempFolder, AStartedCopyMakesItsFolder)
{
    const QString shared = qEnvironmentVariable(kSharedTempVariable);
    ASSERT_FALSE(shared.isEmpty());
    qputenv("TMPDIR", shared.toUtf8());
    ASSERT_EQ(QDir::tempPath(), shared);
    EXPECT_TRUE(QFileInfo(platform::systemTempFolder()).isDir());
}

TEST(TempFolder, ACopysFolderLiesInTheUsersPrivateFolder)
{
    const QString folder = platform::systemTempFolder();
    EXPECT_EQ(QFileInfo(folder).path(), usualPrivateFolder());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("copy-")) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(platform::systemTempFolder(), folder);
    EXPECT_EQ(QFileInfo(usualPrivateFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST(TempFolder, FoldersOfDeadCopiesAreWipedOnlyOnceTheirLockIsFree)
{
    const QString own = platform::systemTempFolder();
    const QString dead = privateFolder() + "/copy-deadtest";
    ASSERT_TRUE(QDir().mkpath(dead + "/Corvane"));
    QFile::setPermissions(dead, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(testsupport::writeFile(dead + "/Corvane/temp.jpg", QByteArray(3000, 'x')));
    const QString outside = QDir::tempPath() + "/halvora-side-" + QString::number(getpid());
    ASSERT_TRUE(testsupport::writeFile(outside, "keep"));
    ASSERT_TRUE(QFile::link(outside, dead + "/link-to-outside"));
    // A scratch file that another name holds too (a hard link from
    // outside) keeps its bytes: only its name in the scratch folder goes.
    const QString witness = QDir::tempPath() + "/halvora-witness-" + QString::number(getpid());
    ASSERT_EQ(link(QFile::encodeName(dead + "/Corvane/temp.jpg").constData(), QFile::encodeName(witness).constData()), 0);
    // The update's download is only removed: an installer another user's
    // process still reads (which the in-use check cannot see) keeps its bytes.
    ASSERT_TRUE(QDir().mkpath(dead + "/Update"));
    ASSERT_TRUE(testsupport::writeFile(dead + "/Update/CorvaneZentrikRepairforJPEG.exe", "MZ installer"));
    const QString download = QDir::tempPath() + "/halvora-download-" + QString::number(getpid());
    ASSERT_EQ(link(QFile::encodeName(dead + "/Update/CorvaneZentrikRepairforJPEG.exe").constData(),
                  QFile::encodeName(download).constData()), 0);

    // A lock held (here by another open of the lock file, as a live copy
    // would hold it) keeps the folder.
    const int held = open((dead + "/.owner.lock").toUtf8().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(anotherCopyRan());
    EXPECT_TRUE(QFileInfo::exists(dead + "/Corvane/temp.jpg"));

    close(held);
    EXPECT_TRUE(anotherCopyRan());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_EQ(testsupport::readFile(witness), QByteArray(3000, 'x'));
    EXPECT_EQ(testsupport::readFile(download), "MZ installer");
    EXPECT_EQ(testsupport::readFile(outside), "keep"); // a link is removed, never followed
    EXPECT_TRUE(QFileInfo(own).isDir());               // the running copy's own folder stays
    QFile::remove(outside);
    QFile::remove(witness);
    QFile::remove(download);
}

// A copy whose process the reaping copy cannot see (another PID namespace,
// a container) shows up in no /proc: only its lock tells that it lives.
TEST(TempFolder, ALiveCopysFolderStaysOnItsLockAloneWhereItsProcessCannotBeSeen)
{
    const QStringList ownPidNamespace = {"unshare", "--pid", "--fork", "--mount-proc"};
    if (QProcess::execute(ownPidNamespace.first(), QStringList(ownPidNamespace.mid(1)) << "true") != 0)
        GTEST_SKIP() << "no PID namespace of its own can be made here";
    (void)platform::systemTempFolder();
    const QString live = privateFolder() + "/copy-unseen";
    ASSERT_TRUE(QDir().mkpath(live + "/Corvane"));
    QFile::setPermissions(live, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(testsupport::writeFile(live + "/Corvane/temp.jpg", "a live copy's scratch file"));
    const int held = open((live + "/.owner.lock").toUtf8().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    EXPECT_TRUE(anotherCopyRan(ownPidNamespace));
    EXPECT_EQ(testsupport::readFile(live + "/Corvane/temp.jpg"), "a live copy's scratch file");

    // Held open from outside the reaping copy's sight, the file's bytes stay
    // readable after its only name is gone and show the zeros written.
    const int witness = open((live + "/Corvane/temp.jpg").toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(witness, 0);
    close(held);
    EXPECT_TRUE(anotherCopyRan(ownPidNamespace));
    EXPECT_FALSE(QFileInfo::exists(live)); // the same copy reaps it once its lock is free
    QByteArray wiped(26, '?');
    EXPECT_EQ(pread(witness, wiped.data(), wiped.size(), 0), wiped.size());
    EXPECT_EQ(wiped, QByteArray(26, '\0'));
    close(witness);
}

TEST(TempFolder, ADeadCopysFolderStaysWhileAProgramStartedFromItRuns)
{
    QTemporaryDir work;
    const QString started = work.path() + "/started";
    struct Case {
        const char* what;
        QString file;     // in the dead copy's folder
        QByteArray script; // empty: a copy of a real program
        QStringList arguments;
    };
    const Case cases[] = {
        {"a script, held open by its interpreter", "update/installer.sh",
            "#!/bin/sh\ntouch '" + started.toUtf8() + "'\nwhile :; do sleep 0.1; done\n", {}},
        {"a program, run as its executable", "update/installer", QByteArray(), {"30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(started);
        const QString dead = privateFolder() + "/copy-inuse";
        const QString file = dead + "/" + c.file;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile::setPermissions(dead, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(c.script.isEmpty() ? QFile::copy("/bin/sleep", file) : testsupport::writeFile(file, c.script));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess running;
        running.start(file, c.arguments);
        ASSERT_TRUE(running.waitForStarted(testsupport::kStateWaitMs));
        if (!c.script.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, testsupport::kStateWaitMs));
        }
        EXPECT_TRUE(anotherCopyRan());
        EXPECT_TRUE(QFileInfo::exists(file));

        running.kill();
        running.waitForFinished(testsupport::kStateWaitMs);
        EXPECT_TRUE(anotherCopyRan());
        EXPECT_FALSE(QFileInfo::exists(dead));
    }
}

// A copy killed under another private folder's name (the usual one was
// someone else's), or between making its folder and naming it, leaves
// folders that only the user's own name rules can find.
TEST(TempFolder, DeadCopiesUnderEveryPrivateNameAndUnfinishedFoldersAreReaped)
{
    const QString own = platform::systemTempFolder();
    const QString usual = usualPrivateFolder();
    const QString fallback = usual + "-dead01";
    const QString emptyFallback = usual + "-empty1";
    const QString unfinished = privateFolder() + "/new-dead02";
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& folder : {fallback, fallback + "/copy-dead03", emptyFallback, unfinished}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, ownerOnly);
    }
    ASSERT_TRUE(testsupport::writeFile(fallback + "/copy-dead03/big01.jpg", QByteArray(4000, 'x')));
    ASSERT_TRUE(testsupport::writeFile(unfinished + "/.owner.lock", {}));
    // Not the user's: a folder others may read is never taken for private.
    const QString shared = usual + "-share1";
    ASSERT_TRUE(QDir().mkpath(shared + "/copy-keep"));
    ASSERT_TRUE(testsupport::writeFile(shared + "/copy-keep/keep.jpg", "keep"));
    QFile::setPermissions(shared, ownerOnly | QFile::ReadOther | QFile::ExeOther);

    EXPECT_TRUE(anotherCopyRan());

    EXPECT_FALSE(QFileInfo::exists(fallback));
    EXPECT_FALSE(QFileInfo::exists(emptyFallback));
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_EQ(testsupport::readFile(shared + "/copy-keep/keep.jpg"), "keep");
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(QFileInfo(privateFolder()).isDir());
    QDir(shared).removeRecursively();
}

// A folder under one of our private names, mode 0700 as ours are, but owned
// by someone else (here: nobody): not ours, so the reap neither wipes nor
// removes what it holds.
TEST(TempFolder, APrivateNameOwnedByAnotherUserIsNeverReaped)
{
    const QString usual = usualPrivateFolder();
    const QString foreign = usual + "-other1";
    const QString copy = foreign + "/copy-other2";
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(testsupport::writeFile(copy + "/photo.jpg", "theirs"));
    for (const QString& path : {foreign, copy}) {
        QFile::setPermissions(path, ownerOnly);
        if (chown(QFile::encodeName(path).constData(), 65534, 65534) != 0) {
            QDir(foreign).removeRecursively();
            GTEST_SKIP() << "a folder cannot be given to another user here (not run as root)";
        }
    }
    ASSERT_TRUE(QFile::setPermissions(copy + "/photo.jpg", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_EQ(chown(QFile::encodeName(copy + "/photo.jpg").constData(), 65534, 65534), 0);

    EXPECT_TRUE(anotherCopyRan());

    EXPECT_EQ(testsupport::readFile(copy + "/photo.jpg"), "theirs");
    QDir(foreign).removeRecursively();
}

} // namespace
