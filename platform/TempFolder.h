#pragma once

#include <QString>

namespace platform {

// The folder the program treats as "the system temporary folder".
//
// The shared /tmp of a Linux machine can hold folders planted by other users
// (a link to someone's photos, which a wipe would then zero). So this is a
// folder private to the user below QDir::tempPath(): created with mode 0700
// and accepted only when it is a real folder (no symbolic link) owned by the
// user. Without a trustworthy folder of the usual name a fresh private one is
// made. The answer is fixed for the life of the process. No trailing "/".
QString systemTempFolder();

} // namespace platform
