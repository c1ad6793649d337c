#pragma once

// A path made absolute against the working folder, by the folder's bytes,
// spelled so that it reaches what the system reaches from it.

#include <QString>

namespace platform {

// path, when relative, put after the working folder (read by its bytes: its
// own escaped bytes stay as they are). A "." or ".." part is resolved by the
// system, every link before it followed, and never removed as text: to the
// system "D/L/.." is the folder holding L's target, not D. So the part up to
// the last such one is replaced by the folder the system reaches from it;
// the parts after it, and a path without one, keep their spelling (a final
// link stays a link). When that folder cannot be reached, or the working
// folder cannot be read, path is given back as it was, uncleaned, so that
// every use of it meets the system's own answer. An empty path stays empty:
// it names no folder, the working one included.
QString absolutePath(const QString& path);

// path with doubled and trailing separators and "." parts dropped, for a
// path to be compared or shown. A ".." stays: what it leads to depends on
// the links before it, which only the system knows.
QString tidyPath(const QString& path);

} // namespace platform
