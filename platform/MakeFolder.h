#pragma once

// Makes one folder and says whether there is one afterwards, or why not.

#include "platform/IoOutcome.h"

#include <QString>

namespace platform {

// Makes the folder at path (its parent must exist). A folder already
// standing there is fine; anything else under the name, a full disk or no
// inode left, a read-only disk or a refused permission fails with the
// system's own reason, so it is never mistaken later for a missing file.
IoOutcome makeFolder(const QString& path);

} // namespace platform
