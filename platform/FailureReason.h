#pragma once

// Says in the user's words why the system refused a file or folder.

#include <QString>

namespace platform {

// The reason for an errno value: a full disk, a read-only disk and a refused
// permission in plain words, anything else as the system words it.
QString failureReason(int error);

} // namespace platform
