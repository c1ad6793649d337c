#pragma once

#include <cstdint>

// Finds the built-in DHT segment that agrees with a file's DHT segment and
// copies it into globalState.dhtOutput.
class Hoffmann {
public:
    Hoffmann() = default;
    virtual ~Hoffmann() = default;

    // segmentHead: the leading bytes of the file's segment from its FF C4
    // marker on (29 bytes for a length of 27 or more, the whole segment for 25
    // and 26, 21 bytes otherwise); at most 29 of them are read.
    // length: the segment's length field.
    // Sets globalState.dhtOutputSize to the copied size, or 0 when nothing
    // matched. Returns globalState.dhtOutput on a match, otherwise
    // globalState.noMatchAddress().
    const unsigned char* MatchTables(const unsigned char* segmentHead, uint16_t length);
};
