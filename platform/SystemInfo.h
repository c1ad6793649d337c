#pragma once

#include <QString>

// The computer's name and the operating system's name and version, as the
// about box shows them.
namespace platform {

struct OsNameVersion {
    QString name;
    QString version;
};

// The pair the about box shows: the first when its name is longer than six
// characters, else the fallback pair, taken whole even where it is empty.
OsNameVersion choosePair(const OsNameVersion& first, const OsNameVersion& fallback);

// The distribution's pretty name and version ("Debian GNU/Linux 12
// (bookworm)", "12"), or, where the system gives no usable name, the kernel's
// ("linux", "6.1.0-18-amd64").
OsNameVersion operatingSystem();

// The computer's host name; empty when the system gives none.
QString computerName();

} // namespace platform
