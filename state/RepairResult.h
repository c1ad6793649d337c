#pragma once

#include "platform/IoOutcome.h"

#include <QString>

#include <cstdint>

// What the drivers met for a source; the value stays for the source's later
// results once a failure was met.
enum RepairStatus : uint16_t {
    StatusRepaired = 0,
    StatusMarkerMissing = 101, // a rebuilt image does not decode
    StatusInvalidFile = 102,   // the main image lacks a marker a decoder needs
    StatusNotWritten = 103,    // the main image could not be written
};

// An image whose file could not be written in a repair pass: no file is kept
// for it, nothing an earlier run left under its name stays there (but a
// source of the pass), and the user is told which and why.
struct WriteFailure {
    // What failed: its write, or a read of its source once an earlier image
    // of that source was listed (before, the source itself is named).
    enum class Of { Write, Read };
    QString fileName;
    platform::IoOutcome io;
    Of of = Of::Write;
    // Whether nothing is left under its name, or why a file stays.
    platform::IoOutcome earlierRemoved;
};

// An image a pass lists among a source's results without writing its file:
// a rebuilt image that does not decode, a main image that lacks a marker a
// decoder needs, or a main image whose write failed (its write failure names
// it; it is listed so that its photo's thumbnails follow it). Whatever an
// earlier run left under its name is removed, so that the name holds no
// other photo's image.
struct UnwrittenResult {
    enum class Why { DoesNotDecode, LacksMarker, NotWritten };
    // Its place among the source's result names.
    qsizetype index = 0;
    // The name its file would have had.
    QString fileName;
    Why why = Why::DoesNotDecode;
    // Whether nothing is left under that name, or why an earlier file stays.
    platform::IoOutcome earlierRemoved;
    // Why its write failed (Why::NotWritten).
    platform::IoOutcome writeFailed;
};

// One image written or attempted in a repair pass.
struct RepairResult {
    QString outputPath;
    QString displayName;
    int rowNumber = 0;
    uint16_t indexInFile = 0;
    uint16_t namesBuilt = 0;
    uint16_t status = StatusRepaired;
    uint16_t fromEmbeddedStream = 0;
    RepairResult* next = nullptr;
};
