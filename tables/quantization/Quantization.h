#pragma once

// Chooses the built-in DQT segment that replaces one DQT segment of the image
// being rebuilt: repairs missing fingerprints, picks the table set by the first
// value of fingerprint row 0 and asks it with the prefix length falling from 25
// to 1, so the longest agreement wins.
class Quantization {
public:
    Quantization() = default;
    virtual ~Quantization() = default;

    // The output buffer for globalState.dqtLength after a match
    // (tableSearchFlag 0), else the no-match address (tableSearchFlag 1).
    const unsigned char* MatchTables();
};
