/*
 * Reads the operating system's and the computer's names from Qt's QSysInfo, preferring the
 * distribution's pretty name to the kernel's when it is long enough.
 */
#include "platform/SystemInfo.h"

#include <QSysInfo>

namespace platform {

OsNameVersion choosePair(const OsNameVersion& first, const OsNameVersion& fallback)
{
    // Example: a pretty name "Linux" has five characters, so the kernel pair is returned, its
    // version with it.
    return first.name.size() > 6 ? first : fallback;
}

OsNameVersion operatingSystem()
{
    return choosePair({QSysInfo::prettyProductName(), QSysInfo::productVersion()},
                      {QSysInfo::kernelType(), QSysInfo::kernelVersion()});
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

} // namespace platform
