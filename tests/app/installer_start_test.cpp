// The program as a user runs it, on a virtual screen, offered an update by a
// local server: once the verified installer has started, the program ends by
// itself, and the installer, still running, finds its own file whole.
#include "tests/update/UpdateTestSupport.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

using namespace updatetest;

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

// Runs a short X tool on the virtual screen and returns its output.
QByteArray xtool(const QString& display, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", arguments);
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput();
}

// A virtual X screen of 1024 by 768 for the time of one test.
class VirtualScreen {
public:
    VirtualScreen()
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (server.waitForStarted(10000)
            && QTest::qWaitFor([this] { return server.canReadLine(); }, 20000))
            display = ":" + QString::fromLatin1(server.readLine().trimmed());
    }
    ~VirtualScreen()
    {
        server.terminate();
        server.waitForFinished(10000);
    }
    QString display;

private:
    QProcess server;
};

TEST(InstallerStart, TheProgramEndsByItselfAndTheInstallerRunsToItsEndWithItsOwnFile)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh installs them)";
    QTemporaryDir work;
    const QString programEnded = work.path() + "/program ended";
    const QString selfRead = work.path() + "/installer read itself";
    const QString finished = work.path() + "/installer finished";
    // The installer waits until the program has gone (and its exit clean-up
    // with it), then reads its own file, as a self-extracting one does.
    const QByteArray installer = "#!/bin/sh\n"
                                 "n=0\n"
                                 "while [ ! -e '" + programEnded.toUtf8() + "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n"
                                 "cat \"$0\" > '" + selfRead.toUtf8() + "'\n"
                                 "touch '" + finished.toUtf8() + "'\n";

    const SigningKey key = SigningKey::make(work.path(), "signer");
    ASSERT_FALSE(key.publicKeyPem.isEmpty()) << "openssl could not make a key";
    LocalHttpServer server;
    Reply text;
    text.body = "4.5.0.1\n";
    server.answer("CorvaneZentrikRepairforJPEG.txt", text);
    Reply exe;
    exe.body = installer;
    server.answer("CorvaneZentrikRepairforJPEG.exe", exe);
    Reply sig;
    sig.body = key.sign(work.path(), installer);
    server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);

    const QString system = work.path() + "/system";
    QDir().mkpath(system + "/Corvane Data Recovery");
    {
        QSettings settings(system + "/Corvane Data Recovery/Halvora JPEG Repair.conf", QSettings::IniFormat);
        settings.setValue("UpdateLink", server.base());
        settings.setValue("Version", "4.5.0.0");
        settings.setValue("UpdatePublicKey", QString::fromLatin1(key.publicKeyPem));
    }
    const QString temporary = work.path() + "/tmp";
    QDir().mkpath(temporary);

    VirtualScreen screen;
    ASSERT_FALSE(screen.display.isEmpty()) << "Xvfb did not start";
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        env.remove(proxy);
    env.insert("DISPLAY", screen.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_DIRS", system);
    env.insert("XDG_CONFIG_HOME", work.path() + "/user");
    env.insert("TMPDIR", temporary);
    // A virtual screen has no session bus: naming one that is not there keeps
    // libdbus from trying to start one with dbus-launch.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + work.path() + "/no-session-bus");
    program.setProcessEnvironment(env);
    program.start(HALVORA_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The start-up check offers the update; its dialog is the one window of
    // that title.
    QByteArray offer;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        offer = xtool(screen.display, {"search", "--onlyvisible", "--name", "^Halvora JPEG Repair$"}).trimmed();
        return !offer.isEmpty() && !offer.contains('\n');
    }, 30000)) << "no update offered";
    const QByteArray geometry = xtool(screen.display, {"getwindowgeometry", "--shell", QString::fromLatin1(offer)});
    int x = 0, y = 0;
    for (const QByteArray& line : geometry.split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    // The middle of the Update button (384, 315, 91 by 31 in the dialog).
    xtool(screen.display, {"mousemove", "--sync", QString::number(x + 429), QString::number(y + 330), "click", "1"});

    // Nothing more is clicked: an exit question would keep the program open.
    const bool ended = QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000);
    testsupport::writeFile(programEnded, "");
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
    ASSERT_TRUE(ended) << "the program did not end by itself";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(server.requested().size(), 3);

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(finished); }, 30000)) << "the installer did not finish";
    EXPECT_EQ(testsupport::readFile(selfRead), installer);
}

} // namespace
