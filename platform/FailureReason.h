#pragma once

// Says in the user's words why the system refused a file or folder.

#include <QString>

namespace platform {

// Reasons the system has no errno value for, found by the program's own
// checks and carried where an errno would be. Negative: no errno is.
// Something other than a regular file stands under the name: a folder, a
// named pipe, a socket or a device.
inline constexpr int kNotAFile = -1;
// The name cannot be found, and its text holds U+FFFD: a layer that holds
// only text (a file dialog) read a name that is not valid in the system's
// encoding and could not keep its bytes.
inline constexpr int kNameNotInSystemEncoding = -2;
// The name holds one of the photos a pass repairs: nothing is written over
// it, and it is never removed.
inline constexpr int kHoldsASource = -3;

// The reason for an errno value, in the one voice of every reason the
// program gives (lower-case, "permission denied"): a full disk, a read-only
// disk, a refused permission and the other everyday reasons in plain words,
// the program's own reasons above, anything else in the system's words.
QString failureReason(int error);

// A reason some other part put in its own words (a network error's
// "Connection refused"), said in the program's voice: lower-case but for a
// first word that is an acronym ("SSL handshake failed").
QString reasonInOneVoice(QString words);

} // namespace platform
