#pragma once

// Makes one folder and says whether there is one afterwards, or why not.

#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"

#include <QString>

namespace platform {

// Whether a folder stood at the path already, or the call made it: a folder
// it made lasts through a power cut only once its parent is on the disk.
enum class FolderOrigin { AlreadyThere, MadeNow };

struct [[nodiscard]] MadeFolder : IoOutcome {
    FolderOrigin origin = FolderOrigin::AlreadyThere;
};

// Makes the folder at path (its parent must exist). A folder already
// standing there is fine; anything else under the name, a full disk or no
// inode left, a read-only disk or a refused permission fails with the
// system's own reason, so it is never mistaken later for a missing file.
// With FinalLink::NotFollowed a link standing under the name is no folder
// (ENOTDIR), even one that leads to a folder: for a folder the program names
// inside its own, where a planted link would carry its files elsewhere.
MadeFolder makeFolder(const QString& path, FinalLink finalLink = FinalLink::Followed);

} // namespace platform
