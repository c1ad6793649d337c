// Lists a folder, and visits every entry of a folder tree without ever
// following a link.
#pragma once

#include "platform/IoOutcome.h"

#include <QByteArray>

#include <functional>
#include <vector>

#include <sys/stat.h>

namespace platform {

// Whether a link standing under the folder's own name is read through.
enum class FinalLink { NotFollowed, Followed };

// The names in a folder, "." and ".." left out, in the order the file system
// gives them; failed, with the system's reason, when the folder could not be
// opened or read to its end (the names read until then are kept).
struct [[nodiscard]] FolderNames {
    std::vector<QByteArray> names;
    IoOutcome io;
};
FolderNames namesIn(const QByteArray& folder, FinalLink finalLink);
// The names in the folder open on folderFd, read from its start through a
// descriptor of its own that leaves the caller's where it was: the folder a
// caller looked into and acts on is the one listed, whatever stands under
// its name meanwhile.
FolderNames namesIn(int folderFd);

// Called with an entry's path and its own status (lstat: for a link, the
// link's, never its target's).
using TreeEntryVisit = std::function<void(const QByteArray& path, const struct stat& status)>;

// Visits path and every entry below it, hidden ones included. A folder is
// entered only when it is a real folder, never a link to one (another user
// may plant links in a scratch folder), and is visited after its entries, so
// the visit may remove it once they are gone. An entry that vanishes before
// it is looked at is skipped; a folder that cannot be read is visited
// without its entries, and an entry that cannot be looked at is not visited:
// then the walk fails with the first reason, once it has visited the rest.
// The walk keeps its own list of entries still to visit, so a deep tree
// cannot exhaust the stack.
IoOutcome walkTree(const QByteArray& path, const TreeEntryVisit& visit);

} // namespace platform
