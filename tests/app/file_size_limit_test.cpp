// The program as a user runs it under a file size limit (ulimit -f): a write
// past the limit fails like one on a full disk, and the window's process
// goes on instead of being killed by SIGXFSZ.
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProgramUnderFileSizeLimit, AWritePastTheLimitLeavesTheProgramRunning)
{
    // At start the program wipes (overwrites with zeros) the folder of a copy
    // that died: here one holding a scratch file larger than the limit, so
    // its first write goes past it.
    constexpr int64_t kLimit = 256 * 1024;
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString deadCopy = temporary.path() + "/halvora-" + QString::number(geteuid()) + "/copy-abcdef";
    ASSERT_TRUE(QDir().mkpath(deadCopy));
    for (const QString& folder : {deadCopy, QFileInfo(deadCopy).path()})
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString scratch = deadCopy + "/temp.jpg";
    ASSERT_TRUE(testsupport::writeFile(scratch, QByteArray(4 * kLimit, 'x')));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TMPDIR", temporary.path());
    env.insert("XDG_CONFIG_HOME", temporary.path() + "/config");
    env.insert("XDG_CONFIG_DIRS", temporary.path() + "/system");
    program.setProcessEnvironment(env);
    // Started as from a login shell: SIGXFSZ at its default, which kills.
    program.setChildProcessModifier([] { testsupport::startChildAsFromALoginShell(kLimit); });
    program.start(HALVORA_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(testsupport::kStateWaitMs));

    // The wipe is over once the dead copy's folder is gone.
    const bool wiped = QTest::qWaitFor(
        [&] { return !QFileInfo::exists(deadCopy) || program.state() == QProcess::NotRunning; }, 60000);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(testsupport::kStateWaitMs);
    ASSERT_TRUE(wiped) << "the dead copy's folder was never wiped";
    EXPECT_TRUE(running) << "the program ended: exit status " << program.exitStatus() << ", code "
                         << program.exitCode();
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

} // namespace
