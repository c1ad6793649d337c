// Starts a program file that runs on by itself, the program not waiting for it.

#include "platform/ProgramStart.h"

#include "platform/PathBytes.h"

#include <csignal>

#include <spawn.h>

extern char** environ;

namespace platform {

IoOutcome startDetached(const QString& path)
{
    QByteArray program = pathBytes(path);
    char* argv[] = {program.data(), nullptr};
    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes); error != 0)
        return IoOutcome::failed(error);
    // It starts as from a login shell: no signal blocked, every signal at its
    // default (this program ignores SIGXFSZ).
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    // The program is not reaped here: the caller ends right after starting
    // it, and the system's first process then takes it over.
    pid_t pid = 0;
    if (error == 0)
        error = posix_spawn(&pid, program.constData(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? IoOutcome::ok() : IoOutcome::failed(error);
}

} // namespace platform
