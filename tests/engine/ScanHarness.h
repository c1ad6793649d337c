#pragma once

// Helpers for the recorder and scanner tests: bytes written to a temporary
// file and opened as the engine's current file, and readable views of the
// lists a scan leaves.

#include "state/GlobalState.h"
#include "state/SegmentRecord.h"
#include "tests/support/TestSupport.h"
#include "engine/jpg_repair.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace scanharness {

// The bytes as an open file: GlobalState::currentFile and fileSize are set
// while the object lives. jpg_repair::ResetState (and so resetRunState)
// closes the current file: make a new object after calling it.
class OpenBytes {
public:
    explicit OpenBytes(const QByteArray& data)
    {
        const QString path = dir_.filePath("input.jpg");
        testsupport::writeFile(path, data);
        file = fopen(path.toUtf8().constData(), "rb");
        globalState.currentFile = file;
        globalState.fileSize = data.size();
    }
    ~OpenBytes()
    {
        // Otherwise ResetState has closed it already.
        if (file != nullptr && globalState.currentFile == file) {
            fclose(file);
            globalState.currentFile = nullptr;
        }
    }
    OpenBytes(const OpenBytes&) = delete;
    OpenBytes& operator=(const OpenBytes&) = delete;

    FILE* file = nullptr;

private:
    QTemporaryDir dir_;
};

inline std::vector<const SegmentRecord*> recordsOf(const SegmentRecord* head)
{
    std::vector<const SegmentRecord*> out;
    for (const SegmentRecord* r = head; r != nullptr; r = r->next)
        out.push_back(r);
    return out;
}

// Marker codes of a list in order, e.g. "D8 DB C4 C0 DA D9".
inline std::string markersOf(const SegmentRecord* head)
{
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (const SegmentRecord* r = head; r != nullptr; r = r->next) {
        if (!out.empty())
            out += ' ';
        out += hex[r->marker[1] >> 4];
        out += hex[r->marker[1] & 15];
    }
    return out;
}

inline std::vector<int64_t> badMarkers()
{
    std::vector<int64_t> out;
    for (const BadMarkerNode* n = globalState.badMarkerHead; n != nullptr; n = n->next)
        out.push_back(n->offset);
    return out;
}

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    return testsupport::Bytes().raw(values);
}

// The segments of a minimal baseline header: DQT (one table), SOF0 with
// three components, DHT, then SOS; the scan data is left to the caller.
inline testsupport::Bytes& minimalHeader(testsupport::Bytes& b)
{
    b.segment(0xDB, QByteArray(1, '\0') + testsupport::repeated(1, 64));
    b.segment(0xC0, QByteArray::fromHex("080010001003011100021101031101"));
    b.segment(0xC4, QByteArray::fromHex("0001") + testsupport::repeated(0, 15) + QByteArray(1, '\0'));
    b.segment(0xDA, QByteArray::fromHex("03010002110311003f00"));
    return b;
}

} // namespace scanharness
