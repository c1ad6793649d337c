#pragma once

// Built-in DQT segments whose first table begins with 6, 7, 8, 9, 16 or 18.
// (The name lists 6, 8, 9, 10 and 12; the class serves the values above.)
class Quantization_standard_6_8_9_10_12 {
public:
    Quantization_standard_6_8_9_10_12() = default;
    virtual ~Quantization_standard_6_8_9_10_12() = default;

    // One search at prefixLength (1..25): the output buffer that received the
    // match (tableSearchFlag 0), else the no-match address (tableSearchFlag 1).
    const unsigned char* MatchTables(int prefixLength);
};
