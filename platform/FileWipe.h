#pragma once

// Overwrites one file with zeros and removes it: the one file wipe of the
// work folder's wipe and of the clean-up of the copies' temporary folders.

#include "platform/IoOutcome.h"

#include <QString>

namespace platform {

// Whether the zeros are forced onto the disk before the file is removed.
enum class WipeSync { No, Yes };

// A regular file at path is overwritten with zeros in place and removed; a
// file that has another name besides this one (a hard link elsewhere), a
// link or anything else that is not a folder is only removed, never
// followed (the open refuses a link that replaced the file meanwhile). A
// file that will not open for writing is still removed where the folder
// allows it. path names the entry itself: no trailing "/". Failed when the
// zeros could not all be written or the entry could not be removed (a
// folder never is).
IoOutcome wipeFile(const QString& path, WipeSync sync);

} // namespace platform
