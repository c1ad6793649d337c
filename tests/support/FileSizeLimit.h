#pragma once

// Makes writes past a given file size fail, as on a full disk, for as long as
// the object lives, or in a child process. Tests run as root, where a read-only folder stops nothing;
// the process's file size limit stops every writer, root included.

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(int64_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Past the limit write() fails with EFBIG instead of killing the process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    void (*previousHandler_)(int) = SIG_DFL;
};

// For a child process about to run its program (a QProcess child process
// modifier): SIGXFSZ at its default, which kills, as a login shell starts
// programs, and, when bytes is not negative, no file written past bytes.
inline void startChildAsFromALoginShell(int64_t bytes)
{
    std::signal(SIGXFSZ, SIG_DFL);
    if (bytes < 0)
        return;
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace testsupport
