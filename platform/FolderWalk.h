// Visits every entry of a folder tree without ever following a link.
#pragma once

#include <QByteArray>

#include <functional>

#include <sys/stat.h>

namespace platform {

// Called with an entry's path and its own status (lstat: for a link, the
// link's, never its target's).
using TreeEntryVisit = std::function<void(const QByteArray& path, const struct stat& status)>;

// Visits path and every entry below it, hidden ones included. A folder is
// entered only when it is a real folder, never a link to one (another user
// may plant links in a scratch folder), and is visited after its entries, so
// the visit may remove it once they are gone. An entry that vanishes before
// it is looked at is skipped; a folder that cannot be read is visited
// without its entries. The walk keeps its own list of entries still to
// visit, so a deep tree cannot exhaust the stack.
void walkTree(const QByteArray& path, const TreeEntryVisit& visit);

} // namespace platform
