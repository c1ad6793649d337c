#pragma once

// Built-in DQT segments whose first table begins with 1: one list, searched
// whole, two-table segments first and then three-table segments.
class Quantization_StandardTables {
public:
    Quantization_StandardTables() = default;
    virtual ~Quantization_StandardTables() = default;

    // One search at prefixLength (1..25): the output buffer that received the
    // match (tableSearchFlag 0), else the no-match address (tableSearchFlag 1).
    // A call made after a match (tableSearchFlag 0) compares nothing.
    const unsigned char* MatchTables(int prefixLength);
};
