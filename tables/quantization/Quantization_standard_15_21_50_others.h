#pragma once

// Built-in DQT segments whose first table begins with 10 to 13, 20, 21, 27, 32, 33, 43, 50 or 80, grouped by that value.
class Quantization_standard_15_21_50_others {
public:
    Quantization_standard_15_21_50_others() = default;
    virtual ~Quantization_standard_15_21_50_others() = default;

    // One search at prefixLength (1..25): the output buffer that received the
    // match (tableSearchFlag 0), else the no-match address (tableSearchFlag 1).
    const unsigned char* MatchTables(int prefixLength);
};
