#pragma once

// Built-in DQT segments whose first table begins with 3, 4 or 5.
class Quantization_standard_3_4_5 {
public:
    Quantization_standard_3_4_5() = default;
    virtual ~Quantization_standard_3_4_5() = default;

    // One search at prefixLength (1..25): the output buffer that received the
    // match (tableSearchFlag 0), else the no-match address (tableSearchFlag 1).
    const unsigned char* MatchTables(int prefixLength);
};
