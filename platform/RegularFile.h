#pragma once

// Opens a file to read only when it is a regular file, never waiting.

#include "platform/IoOutcome.h"

#include <QString>

namespace platform {

// The regular file at path opened for reading ("rb"). Anything else under
// the name is refused as kNotAFile (FailureReason.h), and the open never
// waits: a named pipe, even one put there after the name was looked at,
// would otherwise wait for a writer for good. Nor does a terminal under the
// name become the program's own while it is looked at. A name that is not
// there and whose text holds U+FFFD is refused as kNameNotInSystemEncoding.
OpenedStream openRegularFile(const QString& path);

} // namespace platform
