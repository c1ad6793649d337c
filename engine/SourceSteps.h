#pragma once

// The start and the end of one source's repair: what the engine keeps about
// one file starts fresh and is freed behind it, so nothing of one source can
// leak into the next. Used by the one-file repair, the window's repair pass,
// the test support and the benchmarks.
namespace sourcesteps {

// Before a source is scanned: the lists of an earlier scan freed (segments,
// bad markers, stream segments), its file closed, table matching back at its
// start (jpg_repair::ResetState), and the per-source flags and offsets at 0.
void beginSource();

// After a source: the same, and its paths and names (source, output, first
// thumbnail, temporary file) cleared.
void endSource();

} // namespace sourcesteps
