// The installer starts as from a login shell whatever this program's own
// signal state: no signal blocked, none ignored, in a session of its own.
#include "platform/ProgramStart.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <map>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Where the started program writes its own process state.
constexpr const char* kReportVariable = "HALVORA_TEST_REPORT_STARTED_STATE";

// This test program, started again as the installer, is that program: with
// the variable set it copies its /proc status into the file named, before
// anything of its own runs and with no shell whose start-up could change
// what it inherited, and ends.
const bool startedToReport = [] {
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr)
        return false;
    const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const std::string part = std::string(report) + ".part";
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    char buffer[8192];
    ssize_t got = 0;
    bool written = status >= 0 && out >= 0;
    while (written && (got = ::read(status, buffer, sizeof buffer)) > 0)
        written = ::write(out, buffer, size_t(got)) == got;
    written = written && got == 0 && ::close(out) == 0 && std::rename(part.c_str(), report) == 0;
    ::_exit(written ? 0 : 1);
}();

// For as long as it lives, this program ignores some signals and its thread
// blocks others, as a program started with `nohup` or with signals blocked
// would.
class SignalsIgnoredAndBlocked {
public:
    SignalsIgnoredAndBlocked()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (const int signal : {SIGHUP, SIGPIPE, SIGUSR1, SIGXFSZ})
            ready = ready && sigaction(signal, &ignore, &dispositions[signal]) == 0;
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : {SIGINT, SIGTERM, SIGUSR2})
            sigaddset(&blocked, signal);
        ready = ready && pthread_sigmask(SIG_BLOCK, &blocked, &mask) == 0;
    }
    ~SignalsIgnoredAndBlocked()
    {
        pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        for (const auto& [signal, disposition] : dispositions)
            sigaction(signal, &disposition, nullptr);
    }
    bool ready = true;

private:
    std::map<int, struct sigaction> dispositions;
    sigset_t mask {};
};

// The value of a "Name:" line of /proc/<pid>/status.
QByteArray statusLine(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return QByteArray();
}

// The signals a program may use (bit n - 1 for signal n): the C library
// keeps the two below SIGRTMIN for itself, and its posix_spawn leaves them
// ignored in every program it starts.
quint64 usableSignals()
{
    quint64 usable = 0;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        if (signal < 32 || signal >= SIGRTMIN)
            usable |= quint64(1) << (signal - 1);
    }
    return usable;
}

TEST(ProgramStart, TheInstallerStartsWithNoSignalBlockedOrIgnoredInASessionOfItsOwn)
{
    ASSERT_FALSE(startedToReport);
    const QTemporaryDir folder;
    const QString reported = folder.path() + "/state";
    qputenv(kReportVariable, QFile::encodeName(reported));
    {
        const SignalsIgnoredAndBlocked signalState;
        ASSERT_TRUE(signalState.ready);
        EXPECT_TRUE(platform::startDetached(QCoreApplication::applicationFilePath()).succeeded());
    }
    qunsetenv(kReportVariable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(reported); }, testsupport::kStateWaitMs));

    const QByteArray status = testsupport::readFile(reported);
    ASSERT_FALSE(statusLine(status, "Pid").isEmpty()) << status.constData();
    // The session as this namespace numbers it, as "Pid" does.
    EXPECT_EQ(statusLine(status, "NSsid").split('\t').first(), statusLine(status, "Pid")) << "the session is not its own";
    EXPECT_EQ(statusLine(status, "SigBlk").toULongLong(nullptr, 16), 0u) << "blocked: " << statusLine(status, "SigBlk").constData();
    EXPECT_EQ(statusLine(status, "SigIgn").toULongLong(nullptr, 16) & usableSignals(), 0u)
        << "ignored: " << statusLine(status, "SigIgn").constData();
}

} // namespace
