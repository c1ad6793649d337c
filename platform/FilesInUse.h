// Whether a running process still uses one of the files of a folder tree.
#pragma once

#include <QByteArray>

namespace platform {

// True when another process whose details this user may read holds a regular file
// below folder open, or runs it as its program: an installer started from
// there reads its own file while it runs (a script through its interpreter's
// open file, a self-extracting program through its executable). Links in the
// tree are not followed. When that cannot be told (the tree or /proc cannot
// be read), the folder counts as in use.
bool folderInUse(const QByteArray& folder);

} // namespace platform
