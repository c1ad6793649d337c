#pragma once

// Classes of the byte that follows FF, as the walks and stream searches use
// them, under the usual JPEG marker names.
namespace markercode {

constexpr unsigned char SOF0 = 0xC0, SOF1 = 0xC1, SOF2 = 0xC2, DHT = 0xC4;
constexpr unsigned char SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB, DRI = 0xDD;
constexpr unsigned char APP0 = 0xE0, APP1 = 0xE1, APP2 = 0xE2, APP3 = 0xE3, APP13 = 0xED, APP14 = 0xEE;

// C0 to CF except CC (DAC), D0 to DB, DD, E0 to EF and FE.
constexpr bool isSegmentMarker(unsigned code)
{
    return (code >= 0xC0 && code <= 0xDB && code != 0xCC) || code == DRI
        || (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
}

// Inside entropy-coded data every segment marker but SOI may follow FF.
constexpr bool isScanDataMarker(unsigned code)
{
    return isSegmentMarker(code) && code != SOI;
}

// An FF in scan data followed by this byte is an invalid pair, to be
// cleared: FF 00 is stuffing and scan-data markers may stand there. In
// FF FF 01 both FF bytes are invalid.
constexpr bool isInvalidInScanData(unsigned code)
{
    return code != 0x00 && !isScanDataMarker(code);
}

// Markers that may open a JPEG stream right behind its SOI.
constexpr bool isStreamStartFollower(unsigned code)
{
    switch (code) {
    case DQT: case DHT: case APP0: case APP1: case APP2: case APP3: case SOF0: case SOS: case APP13: case APP14:
        return true;
    default:
        return false;
    }
}

// Inside an APP segment a stream start is believed only when the marker
// behind the SOI has a plausible length for a thumbnail's header.
constexpr bool acceptsLengthLimited(unsigned code, unsigned length)
{
    switch (code) {
    case DQT: return length <= 197;
    case DHT: return length <= 418;
    case APP0: return length <= 16;
    case SOF0: return length <= 17;
    case SOS: case APP13: return length <= 12;
    case APP1: case APP2: case APP14: return true;
    default: return false;
    }
}

} // namespace markercode
