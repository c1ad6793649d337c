#pragma once

// Starts programs as child processes, by their bytes and with no shell: the
// one way this program starts another.

#include "platform/IoOutcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace platform {

// Where a program's name is looked for.
enum class ProgramLookup {
    AtPath,       // the name is the program's path, taken as it stands
    OnSearchPath, // a name without a '/' is looked for in the folders of PATH
};

// What the child starts with, besides this process's environment and its
// descriptors left open across exec.
enum class ChildStart {
    Inheriting, // this program's session, its blocked signals and its ignored ones
    OnItsOwn,   // a session of its own, no signal blocked, every signal at its default, as from a login shell
};

// A started child's id, or the system's reason why none started (no such
// program, not one this system runs).
struct [[nodiscard]] SpawnedProgram {
    IoOutcome started;
    pid_t pid = 0;
};

// Starts program with the given arguments after its name. Nothing waits for
// the child here: its caller reaps it, or ends and leaves it to the system's
// first process.
SpawnedProgram spawnProgram(const QByteArray& program, const QList<QByteArray>& arguments, ProgramLookup lookup,
    ChildStart start);

// Starts the program file at path, with no arguments, in a session of its
// own and as from a login shell, so it outlives this program and its
// terminal; it is never reaped. Failed with the system's reason when it could
// not be started.
[[nodiscard]] IoOutcome startDetached(const QString& path);

} // namespace platform
