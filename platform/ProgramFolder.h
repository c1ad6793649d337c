#pragma once

// The folder the running program file lies in.

#include <QString>

namespace platform {

// The running program's folder, read by its bytes from the system
// (QCoreApplication::applicationDirPath turns bytes that are not valid UTF-8
// into U+FFFD). Qt's answer where the system cannot tell.
QString programFolder();

} // namespace platform
