#pragma once

// Overwrites an open file in place with one byte value: the zeroing step
// both wipes share (the work folder's and the temporary folder's at exit).

#include "platform/IoOutcome.h"

class QFile;

namespace platform {

// Every byte of the open file becomes fill, written from its start in large
// blocks, and the file keeps its length; a write that falls short ends it
// and fails. The file is flushed, not synced.
IoOutcome fillFile(QFile& file, char fill);

} // namespace platform
