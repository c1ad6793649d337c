#pragma once

// Test helpers for DHT segments: splitting one into its tables, and deriving
// the head and the four-table keys the way the header rebuild does.

#include "tables/huffman/generated/HoffmannTables.h"
#include "state/GlobalState.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace dhttest {

struct DhtTable {
    unsigned char classId = 0;
    std::array<unsigned char, 16> counts{};
    std::vector<unsigned char> symbols;

    QByteArray bytes() const
    {
        QByteArray out(1, char(classId));
        out.append(reinterpret_cast<const char*>(counts.data()), 16);
        out.append(reinterpret_cast<const char*>(symbols.data()), int(symbols.size()));
        return out;
    }
    bool operator==(const DhtTable& o) const
    {
        return counts == o.counts && symbols == o.symbols;
    }
};

// The tables of a DHT segment given from its marker; empty when they do not
// end exactly at the end of the segment.
inline std::vector<DhtTable> splitSegment(const unsigned char* bytes, int size)
{
    std::vector<DhtTable> tables;
    int pos = 4;
    while (pos < size) {
        if (pos + 17 > size)
            return {};
        DhtTable t;
        t.classId = bytes[pos];
        std::copy(bytes + pos + 1, bytes + pos + 17, t.counts.begin());
        const int n = std::accumulate(t.counts.begin(), t.counts.end(), 0);
        if (pos + 17 + n > size)
            return {};
        t.symbols.assign(bytes + pos + 17, bytes + pos + 17 + n);
        tables.push_back(t);
        pos += 17 + n;
    }
    return tables;
}

inline std::vector<DhtTable> splitSegment(const QByteArray& segment)
{
    return splitSegment(reinterpret_cast<const unsigned char*>(segment.constData()), segment.size());
}

// Class/identifier bytes of the tables in segment order, e.g. "00 10 01 11".
inline std::string layoutOf(const std::vector<DhtTable>& tables)
{
    std::string out;
    for (const DhtTable& t : tables)
        out += (out.empty() ? "" : " ") + QByteArray(1, char(t.classId)).toHex().toStdString();
    return out;
}

inline QByteArray segmentOf(const std::vector<DhtTable>& tables)
{
    QByteArray body;
    for (const DhtTable& t : tables)
        body += t.bytes();
    const int length = body.size() + 2;
    QByteArray out;
    out.append(char(0xFF)).append(char(0xC4)).append(char(length >> 8)).append(char(length & 0xFF));
    return out + body;
}

inline QByteArray bytesOf(const BuiltinDhtSegment& entry)
{
    return QByteArray(reinterpret_cast<const char*>(entry.bytes), entry.length + 2);
}

// What the rebuild hands the matcher: a zero-filled copy of the leading bytes.
inline std::array<unsigned char, 32> headOf(const QByteArray& segment)
{
    std::array<unsigned char, 32> head{};
    const int length = (uint8_t(segment[2]) << 8) | uint8_t(segment[3]);
    const int wanted = length >= 27 ? 29 : (length >= 25 ? length + 2 : 21);
    std::memcpy(head.data(), segment.constData(), std::min<int>(wanted, segment.size()));
    return head;
}

// Keys of the second, third and fourth table, positions past the segment
// reading as zero, as the rebuild derives them in four-table mode.
inline void deriveKeys(const QByteArray& segment)
{
    // Large enough for any offset that 16 counts of 255 can produce.
    QByteArray padded = segment + QByteArray(16384, '\0');
    const auto* b = reinterpret_cast<const unsigned char*>(padded.constData());
    auto sum16 = [&](int from) { return std::accumulate(b + from, b + from + 16, 0); };
    int offset = 21 + sum16(5);
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            offset += 17 + sum16(offset + 1);
        globalState.huffmanKeyOffsets[k] = offset;
        std::memcpy(globalState.huffmanKeys[k], b + offset, 17);
    }
}

inline const BuiltinDhtSegment* findEntry(int length, int place)
{
    for (const BuiltinDhtSegment& e : builtinDhtSegments)
        if (e.length == length && e.place == place)
            return &e;
    return nullptr;
}

} // namespace dhttest
