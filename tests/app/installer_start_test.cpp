// The program as a user runs it, on a virtual screen, offered an update by a
// local server: once the verified installer has started, the program ends by
// itself, and the installer, still running, finds its own file whole, also
// from a temporary folder whose name is not valid UTF-8. A verified
// installer this system cannot run leaves the program running and says why.
#include "tests/update/UpdateTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>
#include <iostream>
#include <system_error>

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
    tool.waitForFinished(-1);
    return tool.readAllStandardOutput();
}

// A virtual X screen of 1024 by 768 for the time of one test.
class VirtualScreen {
public:
    VirtualScreen()
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(-1))
            return;
        // The display number, once the server is ready for clients.
        while (!server.canReadLine() && server.waitForReadyRead(-1)) {
        }
        if (server.canReadLine())
            display = ":" + QString::fromLatin1(server.readLine().trimmed());
    }
    ~VirtualScreen()
    {
        server.terminate();
        server.waitForFinished(-1);
    }
    QString display;

private:
    QProcess server;
};

// Waits, however long a loaded machine takes, until done() holds or the
// program has ended; says what it waits for, so a run stopped by the test
// timeout shows where it stood.
bool waitUnlessEnded(const char* what, QProcess& program, const std::function<bool()>& done)
{
    std::cout << "waiting for " << what << std::endl;
    while (!done()) {
        if (program.state() == QProcess::NotRunning)
            return done();
        QTest::qWait(100);
    }
    return true;
}

class InstallerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh installs them)";
        key = SigningKey::make(work.path(), "signer");
        ASSERT_FALSE(key.publicKeyPem.isEmpty()) << "openssl could not make a key";
        Reply text;
        text.body = "4.5.0.1\n";
        server.answer("CorvaneZentrikRepairforJPEG.txt", text);
        const QString system = work.path() + "/system";
        QDir().mkpath(system + "/Corvane Data Recovery");
        QSettings settings(system + "/Corvane Data Recovery/Halvora JPEG Repair.conf", QSettings::IniFormat);
        settings.setValue("UpdateLink", server.base());
        settings.setValue("Version", "4.5.0.0");
        settings.setValue("UpdatePublicKey", QString::fromLatin1(key.publicKeyPem));
        QDir().mkpath(temporary());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(-1);
        }
        // QDir cannot remove a name that is not valid UTF-8, such as the
        // program's temporary folder of one test: the work folder is removed
        // by its bytes, with the installer left in it.
        std::error_code failed;
        std::filesystem::remove_all(QFile::encodeName(work.path()).toStdString(), failed);
        EXPECT_FALSE(failed) << failed.message();
    }

    QString temporary() const { return work.path() + "/tmp"; }

    void serveInstaller(const QByteArray& installer)
    {
        Reply exe;
        exe.body = installer;
        server.answer("CorvaneZentrikRepairforJPEG.exe", exe);
        Reply sig;
        sig.body = key.sign(work.path(), installer);
        server.answer("CorvaneZentrikRepairforJPEG.exe.sig", sig);
    }

    // Starts the program on the virtual screen; its start-up check finds the
    // update, and the Update button of its offer is clicked. The program's
    // temporary folder is temporary(), or a folder made in it whose name is
    // not valid UTF-8 ("tmp-caf" and the Latin-1 byte 0xE9), which only a
    // shell can hand over by its bytes.
    enum class TemporaryName { Plain, NotValidUtf8 };
    void startAndAcceptTheOffer(TemporaryName temporaryName = TemporaryName::Plain)
    {
        ASSERT_FALSE(screen.display.isEmpty()) << "Xvfb did not start";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.remove(proxy);
        env.insert("DISPLAY", screen.display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_DIRS", work.path() + "/system");
        env.insert("XDG_CONFIG_HOME", work.path() + "/user");
        env.insert("TMPDIR", temporary());
        // A virtual screen has no session bus: naming one that is not there keeps
        // libdbus from trying to start one with dbus-launch.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + work.path() + "/no-session-bus");
        program.setProcessEnvironment(env);
        if (temporaryName == TemporaryName::Plain)
            program.start(HALVORA_PROGRAM, {});
        else
            program.start("sh", {"-c", "TMPDIR=\"$TMPDIR/$(printf 'tmp-caf\\351')\" && mkdir \"$TMPDIR\" && export TMPDIR && exec \"$0\"",
                                 HALVORA_PROGRAM});
        ASSERT_TRUE(program.waitForStarted(-1));

        // The offer is the one window of that title.
        QByteArray offer;
        ASSERT_TRUE(waitUnlessEnded("the update offer", program, [&] {
            offer = xtool(screen.display, {"search", "--onlyvisible", "--name", "^Halvora JPEG Repair$"}).trimmed();
            return !offer.isEmpty() && !offer.contains('\n');
        })) << "the program ended without offering the update";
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
    }

    // The update offered, accepted, verified and started: the program ends
    // by itself, and the installer runs to its end with its own file.
    void expectTheInstallerToRunToItsEnd(TemporaryName temporaryName)
    {
        const QString programEnded = work.path() + "/program ended";
        const QString selfRead = work.path() + "/installer read itself";
        const QString finished = work.path() + "/installer finished";
        // The installer waits until the program has gone (and its exit clean-up
        // with it), then reads its own file, as a self-extracting one does. It
        // gives up after ten minutes, should the test have gone.
        const QByteArray installer = "#!/bin/sh\n"
                                     "n=0\n"
                                     "while [ ! -e '" + programEnded.toUtf8() + "' ] && [ $n -lt 6000 ]; do sleep 0.1; n=$((n+1)); done\n"
                                     "cat \"$0\" > '" + selfRead.toUtf8() + "'\n"
                                     "touch '" + finished.toUtf8() + "'\n";
        serveInstaller(installer);
        startAndAcceptTheOffer(temporaryName);
        if (HasFatalFailure())
            return;

        // Nothing more is clicked: an exit question would keep the program open,
        // and so would a start that failed; the program says so on its debug
        // output, and then it is given up on.
        QByteArray notes;
        const bool ended = QTest::qWaitFor([&] {
            notes += program.readAllStandardError();
            return program.state() == QProcess::NotRunning || notes.contains("Not started");
        }, 600000) && program.state() == QProcess::NotRunning;
        testsupport::writeFile(programEnded, "");
        ASSERT_TRUE(ended) << "the program did not end by itself: " << notes.constData();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(server.requested().size(), 3);

        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(finished); }, 60000)) << "the installer did not finish";
        EXPECT_EQ(testsupport::readFile(selfRead), installer);
    }

    // Whether an installer lies anywhere in the program's temporary folder.
    bool installerLeft() const
    {
        QDirIterator files(temporary(), {"CorvaneZentrikRepairforJPEG.exe*"}, QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        return files.hasNext();
    }

    QTemporaryDir work;
    SigningKey key;
    LocalHttpServer server;
    VirtualScreen screen;
    QProcess program;
};

TEST_F(InstallerStart, TheProgramEndsByItselfAndTheInstallerRunsToItsEndWithItsOwnFile)
{
    expectTheInstallerToRunToItsEnd(TemporaryName::Plain);
}

// The version text, the installer and its signature are fetched into, read
// from and started from a folder whose path holds a byte that is not valid
// UTF-8 as well.
TEST_F(InstallerStart, ATemporaryFolderWhoseNameIsNotValidUtf8ServesTheWholeUpdate)
{
    expectTheInstallerToRunToItsEnd(TemporaryName::NotValidUtf8);
}

TEST_F(InstallerStart, AVerifiedInstallerThatCannotRunLeavesTheProgramRunningAndSaysWhy)
{
    serveInstaller("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff" + QByteArray(4000, '\0'));
    startAndAcceptTheOffer();
    if (HasFatalFailure())
        return;

    QByteArray notes;
    ASSERT_TRUE(waitUnlessEnded("the start of the installer to fail", program, [&] {
        notes += program.readAllStandardError();
        return notes.contains("Not started");
    })) << "the program ended: " << notes.constData();
    EXPECT_TRUE(notes.contains("Not started: the installer could not be run (exec format error)")) << notes.constData();
    EXPECT_EQ(server.requested().size(), 3);
    EXPECT_FALSE(installerLeft());
    // The download dialog stays open with its reason, and the program runs on.
    const QByteArray download
        = xtool(screen.display, {"search", "--onlyvisible", "--name", "^Software Update$"}).trimmed();
    EXPECT_FALSE(download.isEmpty());
    QTest::qWait(500);
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
