#pragma once

// Starts a program file that runs on by itself, the program not waiting for it.

#include "platform/IoOutcome.h"

#include <QString>

namespace platform {

// Starts the program file at path, with no arguments and no shell, in a
// session of its own, so it outlives this program and its terminal. Failed
// with the system's reason when it could not be started (no such file, not
// a program this system runs).
[[nodiscard]] IoOutcome startDetached(const QString& path);

} // namespace platform
