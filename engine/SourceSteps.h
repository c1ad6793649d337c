#pragma once

// The start and the end of one source's repair: what the engine keeps about
// one file starts fresh and is freed behind it, so nothing of one source can
// leak into the next. Used by the one-file repair, the window's repair pass,
// the test support and the benchmarks.
namespace sourcesteps {

// Before a source is scanned: the lists of an earlier scan freed (segments,
// bad markers, stream segments), its file closed, table matching back at its
// start (jpg_repair::ResetState), and the per-source flags, offsets and read
// error at 0.
void beginSource();

// After a source: the same, and its paths and names (source, output, first
// thumbnail, temporary file, rebuilt image) and the rebuilt image's copy
// length cleared. The read error stays for the caller to read until the next
// source begins.
void endSource();

} // namespace sourcesteps
