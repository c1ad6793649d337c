// Starts programs as child processes, by their bytes and with no shell.

#include "platform/ProgramStart.h"

#include "platform/PathBytes.h"

#include <csignal>
#include <vector>

#include <spawn.h>

extern char** environ;

namespace platform {

namespace {

// A child on its own: no signal blocked, every signal at its default (this
// program ignores SIGXFSZ), in a new session.
int setOnItsOwn(posix_spawnattr_t& attributes)
{
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    int error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (error == 0)
        error = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (error == 0)
        error = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    return error;
}

} // namespace

SpawnedProgram spawnProgram(const QByteArray& program, const QList<QByteArray>& arguments, ProgramLookup lookup,
    ChildStart start)
{
    QList<QByteArray> words {program};
    words += arguments;
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes); error != 0)
        return {IoOutcome::failed(error)};
    int error = start == ChildStart::OnItsOwn ? setOnItsOwn(attributes) : 0;
    pid_t pid = 0;
    if (error == 0) {
        error = lookup == ProgramLookup::OnSearchPath
            ? posix_spawnp(&pid, program.constData(), nullptr, &attributes, argv.data(), environ)
            : posix_spawn(&pid, program.constData(), nullptr, &attributes, argv.data(), environ);
    }
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return {IoOutcome::failed(error)};
    return {IoOutcome::ok(), pid};
}

IoOutcome startDetached(const QString& path)
{
    // Never reaped: the caller ends right after starting it, and the system's
    // first process then takes the child over.
    return spawnProgram(pathBytes(path), {}, ProgramLookup::AtPath, ChildStart::OnItsOwn).started;
}

} // namespace platform
