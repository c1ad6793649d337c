#pragma once

#include <cstdint>
#include <vector>

// One marker segment (or one start- or end-of-image marker) found in a file.
//
// A record's stream search can list up to kMaxStreams embedded JPEG streams.
// Only the entries a search actually finds are stored, so a file made of many
// tiny segments costs little memory; offsets and lengths are 64-bit so
// streams beyond 2 GiB are recorded correctly.
struct SegmentRecord {
    static constexpr int kMaxStreams = 1024;
    // No real JPEG holds anywhere near this many segments or images; the cap
    // keeps a hostile file (say, megabytes of FF D8 pairs) from turning every
    // few bytes into a record.
    static constexpr uint32_t kMaxRecordsPerScan = 1u << 16;

    unsigned char marker[2] = {0, 0};
    uint16_t length = 0;
    int64_t offset = 0;
    std::vector<int64_t> streamStart;
    std::vector<int64_t> streamLength;
    uint16_t app1Markers = 0;
    uint16_t app2Markers = 0;
    uint16_t app13Markers = 0;
    uint16_t soiMarkers = 0;
    uint16_t beginsStream = 0;
    // The scan that made the record; an SOS record's scan is the one whose
    // bad-marker nodes belong to its scan data.
    uint32_t scanId = 0;
    SegmentRecord* next = nullptr;

    // Entry k of the stream tables; entries never written read as 0.
    int64_t startAt(int k) const { return k >= 0 && k < int(streamStart.size()) ? streamStart[k] : 0; }
    int64_t lengthAt(int k) const { return k >= 0 && k < int(streamLength.size()) ? streamLength[k] : 0; }
};

// One invalid marker pair in the entropy-coded scan data: the offset of its FF
// byte relative to the SOS marker's FF byte.
struct BadMarkerNode {
    // Bounds the list for scan data that is nothing but invalid pairs (a run
    // of FF bytes gives one node per byte); about 128 MiB of nodes at most.
    static constexpr uint32_t kMaxPerScan = 1u << 22;

    int64_t offset = 0;
    uint32_t scanId = 0; // the scan that listed it

    BadMarkerNode* next = nullptr;
};
