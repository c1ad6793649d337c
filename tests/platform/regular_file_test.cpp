// Opening a file to read only when it is a regular file: a terminal under
// the name is refused, and never becomes the program's own terminal.

#include "platform/FailureReason.h"
#include "platform/RegularFile.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A session without a terminal takes the first terminal it opens for its
// own, unless the open says otherwise; the program would then get that
// terminal's signals (a hang-up when it goes away). Looked at in a child that
// leads a session of its own: /dev/tty opens only once the session has a
// terminal.
TEST(RegularFile, ATerminalIsRefusedAndNeverTakenForTheProgramsOwn)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr)
        GTEST_SKIP() << "no terminal can be made here";
    const QString terminal = QString::fromLocal8Bit(ptsname(master));

    enum Code { Refused, NoSession, Opened, OtherReason, TakenForOwn };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setsid() < 0)
            _exit(NoSession);
        const platform::OpenedStream opened = platform::openRegularFile(terminal);
        if (opened.file != nullptr)
            _exit(Opened);
        if (opened.io.error != platform::kNotAFile)
            _exit(OtherReason);
        _exit(open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC) >= 0 ? TakenForOwn : Refused);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), NoSession) << "the child could not lead a session";
    EXPECT_EQ(WEXITSTATUS(status), Refused) << "1: no session, 2: opened, 3: another reason, 4: taken for its own";
}

} // namespace
