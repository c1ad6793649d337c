#pragma once

// The scratch files of one source's passes (the extraction, the rebuilt
// images), named by their paths in the scratch folder. Their bytes stay in
// memory while they are few; one that outgrows kMemoryLimit moves to its path
// on disk. Rewriting a scratch file empties it in place, so that a source of
// thousands of embedded streams costs no file made and removed per stream.
// Like the rest of the run state, they belong to the one thread that repairs.

#include "platform/IoOutcome.h"

#include <QString>

#include <cstdint>
#include <cstdio>

namespace scratchfiles {

// The most bytes one scratch file holds in memory (none while the
// environment variable HALVORA_SCRATCH_ON_DISK is set, for debugging).
constexpr int64_t kMemoryLimit = int64_t(4) << 20;

// The scratch file at path, emptied (made if there is none yet), opened for
// writing and reading. Whatever stood on disk under the name is removed before
// the file is first written there. The stream is the caller's to close; the
// contents stay until discard() or discardAll().
platform::OpenedStream rewrite(const QString& path);

// The scratch file at path opened for reading, or null when path names none.
FILE* openForReading(const QString& path);

// The size of the scratch file at path, or -1 when path names none.
int64_t sizeOf(const QString& path);

// Empties the file behind a stream opened for writing (a scratch file or a
// file on disk) and puts the stream at its start.
platform::IoOutcome truncate(FILE* stream);

// Forgets the scratch file at path: its memory is freed, and its file on disk,
// if it has one, is overwritten and removed. Streams still open on it read
// it as empty.
void discard(const QString& path);
// Forgets every scratch file.
void discardAll();

} // namespace scratchfiles
