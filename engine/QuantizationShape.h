#pragma once

// Whether an 8-bit quantization table is an encoder's or holds garbage.

namespace quantizationshape {

// values: the table's 64 quantizers in stored (zigzag) order. An encoder's
// table is smooth over the 8x8 grid of frequencies: every value lies near its
// row and column neighbours. A garbled one is not: it holds a 0, or values
// far above or far below all of their grid neighbours.
bool looksGarbled(const unsigned char* values);

// Whether a table that matched a built-in one by its leading values is that
// table with a few bytes garbled: up to four values differ, and one of them by
// more than the rounding in which encoders of the same rule differ (an IJG
// quality 92 table beside ours has 16 where ours has 15, and stays). Both in
// stored order.
bool isBuiltInWithStrayValues(const unsigned char* values, const unsigned char* builtIn);

} // namespace quantizationshape
