#pragma once

#include "platform/IoOutcome.h"

#include <QString>

#include <cstdint>
#include <cstdio>

// Whether a rebuilt image decodes, judged the way an image viewer's JPEG
// decoder judges it. The picture comes out an eighth of its size, one row at
// a time, and an image of one scan needs only a few rows of blocks besides;
// an image of several scans (progressive) needs every coefficient of the
// picture, so there the memory grows with the file, up to a cap: 64 times the
// file's size, at least 64 MiB and at most 1 GiB. An image whose coefficients
// would take more does not decode.
namespace decodecheck {

// True when the file decodes as a JPEG image: every block of every scan is
// decoded, as for the whole picture, but the picture itself is produced at
// an eighth of its size, one row at a time, and thrown away.
bool decodes(const QString& path);

// The same decode of an open file from its start, of what has been written
// to it so far.
struct Warnings {
    // Whether the file's buffered bytes reached it and it could be read and
    // put back at its end; when not, nothing is judged.
    platform::IoOutcome io;
    // How many warnings the decode gives (corrupt entropy data, a bad Huffman
    // code, a missing end marker), or -1 when it does not decode.
    long count = -1;
};
Warnings decodeWarnings(FILE* file);

} // namespace decodecheck
