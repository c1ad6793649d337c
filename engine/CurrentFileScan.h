#pragma once

// One open file scanned as the engine's current file: the source, and every
// extraction the drivers rescan.

#include <QString>

#include <cstdint>
#include <cstdio>

class jpg_repair;

namespace currentfile {

using Scan = void (jpg_repair::*)(FILE*, const QString&, int64_t);

// Makes file the current file with its size as fileSize, runs scan over it on
// scanner from offset 0, then closes the current file and clears it. Returns
// the file's size.
int64_t scan(jpg_repair& scanner, FILE* file, const QString& path, Scan scan);

} // namespace currentfile
