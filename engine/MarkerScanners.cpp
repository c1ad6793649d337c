// The three marker scanners: one walk over a JPEG byte stream that hands the
// segments a rebuild may need to the recorder, notes the accepted SOS and
// lists every invalid marker pair in the scan data behind it.

#include "engine/jpg_repair.h"

#include "state/GlobalState.h"
#include "engine/MarkerCodes.h"
#include "engine/FFWalk.h"
#include "engine/ImageStart.h"
#include "engine/StreamSearch.h"

#include <algorithm>
#include <vector>

using namespace markercode;

namespace {

using ffwalk::kLeave;
using ffwalk::kStopped;

// The scanners cross whole files: they heed the stop request.
template <typename Step>
int64_t walkFF(BlockReader& reader, int64_t from, int64_t to, Step step)
{
    return ffwalk::walk<ffwalk::Stop::Heeded>(reader, from, to, step);
}

bool pairIs(BlockReader& reader, int64_t p, unsigned code)
{
    return reader.at(p) == 0xFF && reader.at(p + 1) == code;
}

// A frame header at p that stands as a frame: its length fits its component
// count, it has 1 to 4 components, 8 or 12 bits and a width, and it lies
// inside the stream.
bool wellFormedFrame(BlockReader& reader, int64_t p)
{
    const unsigned length = reader.u16(p + 2);
    const unsigned precision = reader.at(p + 4);
    const unsigned components = reader.at(p + 9);
    return components >= 1 && components <= 4 && length == 8 + 3 * components && (precision == 8 || precision == 12)
        && reader.u16(p + 7) != 0 && p + 2 + int64_t(length) <= reader.size();
}

// Makes the session the object's active scan for the scanner's lifetime.
class ActiveScan {
public:
    ActiveScan(ScanSession*& slot, ScanSession* session) : slot_(slot), previous_(slot) { slot_ = session; }
    ~ActiveScan() { slot_ = previous_; }
    ActiveScan(const ActiveScan&) = delete;
    ActiveScan& operator=(const ActiveScan&) = delete;

private:
    ScanSession*& slot_;
    ScanSession* previous_;
};

// Start and end markers of whole streams, counted over every byte. Six or
// more mean several images in a row; counting stops there. -1 on a stop.
//
// After an end the count goes on two bytes later, not three: images stored
// back to back have their next FF D8 right there, and skipping it would
// count three images in a row as one image with an appended one.
int countStreamBoundaries(BlockReader& reader, int64_t from, int64_t end)
{
    int count = 0;
    bool inStream = false;
    const int64_t reached = walkFF(reader, from, end, [&](int64_t p) {
        if (!inStream && streamStartAt(reader, p)) {
            ++count;
            inStream = true;
            p += 3;
        } else if (inStream && pairIs(reader, p, EOI)) {
            ++count;
            inStream = false;
            p += 2;
        } else {
            ++p;
        }
        return count < 6 ? p : kLeave;
    });
    return reached == kStopped ? -1 : count;
}

// Everything behind the accepted SOS header is scan data, later tables and
// scans of a progressive image included. Only FF bytes need a look.
template <typename Record, typename ListBad>
void walkScanData(BlockReader& reader, int64_t q, int64_t end, Record record, ListBad listBadMarker)
{
    walkFF(reader, q, end, [&](int64_t at) {
        const unsigned code = reader.at(at + 1);
        if (code == EOI && at + 2 == end) {
            record(at);
            return kLeave;
        }
        if (isInvalidInScanData(code))
            listBadMarker(at);
        return at + 1;
    });
}

// The source's scan data ends at its first FF D9. Behind it every FF D8 is
// taken as the start of an appended image; the closing record then falls on
// the file's last two bytes, normally its final EOI.
template <typename Record, typename ListBad>
void walkSourceScanData(jpg_repair& scanner, BlockReader& reader, int64_t q, int64_t end, Record record,
    ListBad listBadMarker)
{
    q = walkFF(reader, q, end, [&](int64_t at) {
        const unsigned code = reader.at(at + 1);
        if (code == EOI)
            return kLeave;
        if (isInvalidInScanData(code))
            listBadMarker(at);
        return at + 1;
    });
    if (q == kStopped || q >= end)
        return;

    int64_t lastSoi = -1;
    const int64_t r = walkFF(reader, q, end, [&](int64_t at) {
        if (reader.at(at + 1) != SOI)
            return at + 1;
        globalState.appendedImageFound = 1;
        scanner.secondSoiSeen = 1;
        record(at);
        lastSoi = at;
        return at + 2;
    });
    if (r == kStopped)
        return; // a stop ends the scan here, with no closing record
    // An SOI in the very last step already closes the list: the position
    // behind it lies at or past the end, where nothing can be read.
    if (lastSoi >= 0 && lastSoi + 2 >= r)
        return;
    record(r - 2);
}

// An APP segment in an image's header. A stream that starts inside it may
// not outgrow it: its search examines no window past the segment's last one
// (for APP13, two further, as that segment's own search reaches).
struct Container {
    int64_t marker;
    int64_t behind;
    int64_t last;
};

// The APP segments of the header of the image whose start of image is at
// soi, in file order, up to its scan or the first byte that is no marker.
std::vector<Container> appSegmentsOf(BlockReader& reader, int64_t soi, int64_t end)
{
    std::vector<Container> segments;
    for (int64_t q = soi + 2; q + 3 < end && segments.size() < SegmentRecord::kMaxRecordsPerScan;) {
        if (reader.at(q) != 0xFF)
            break;
        const unsigned code = reader.at(q + 1);
        if (code == 0xFF) {
            ++q; // fill byte
            continue;
        }
        if (code == SOS || code == SOI || code == EOI || !isSegmentMarker(code))
            break;
        const int64_t behind = q + 2 + int64_t(reader.u16(q + 2));
        if (code >= APP0 && code <= 0xEF)
            segments.push_back({q, behind, code == APP13 ? behind : behind - 2});
        q = std::max(behind, q + 2);
    }
    return segments;
}

// The segment of the list that holds position p, if any.
const Container* containerHolding(const std::vector<Container>& segments, int64_t p)
{
    auto after = std::upper_bound(segments.begin(), segments.end(), p,
        [](int64_t position, const Container& c) { return position < c.marker; });
    if (after == segments.begin())
        return nullptr;
    const Container& c = *std::prev(after);
    return p > c.marker && p < c.behind ? &c : nullptr;
}

// An image whose stream holds the start of a later image but not that
// image's end did not end at the end marker its search found: unfinished
// images in a row all find the one end behind the last of them. Such an
// image ends where the later one begins. A later image that ends inside it,
// its own thumbnail say, leaves it whole.
void endUnfinishedStreams(SegmentRecord* head)
{
    auto endOf = [](const SegmentRecord* r) { return r->startAt(0) + r->lengthAt(0); };
    std::vector<SegmentRecord*> open; // their ends fall from the bottom up
    for (SegmentRecord* r = head; r != nullptr; r = r->next) {
        if (!imagestart::opensStream(r) || r->lengthAt(0) <= 0)
            continue;
        const int64_t start = r->startAt(0);
        while (!open.empty() && endOf(open.back()) <= start)
            open.pop_back();
        while (!open.empty() && endOf(open.back()) <= endOf(r)) {
            open.back()->streamLength[0] = start - open.back()->startAt(0);
            open.pop_back();
        }
        open.push_back(r);
    }
}

// An image's stream does not end inside its own header's APP segments: an
// FF D9 there is a thumbnail's, found when the stream's search had no end
// behind its hops (it hops APP1, APP2 and APP13 only, and a photo cut short
// has no end marker). Such a stream, and one that found no end at all, ends
// at the first FF D9 behind its header or, with none, runs to the end of the
// file, as a viewer shows a photo cut short.
void endBehindOwnHeader(ScanSession& session, SegmentRecord* record, int64_t soi,
    const std::vector<Container>& header, int64_t end)
{
    if (record == nullptr || record->offset != soi + 2 || record->streamStart.empty() || record->startAt(0) != soi)
        return;
    const int64_t length = record->lengthAt(0);
    if (length > 0 && containerHolding(header, soi + length - 2) == nullptr)
        return;
    const int64_t headerEnd = header.empty() ? soi + 2 : std::max(soi + 2, header.back().behind);
    const int64_t eoi = session.nextEnd(headerEnd, end);
    const int64_t newLength = eoi >= 0 ? eoi + 2 - soi : end - soi;
    if (newLength <= 0)
        return;
    if (length <= 0)
        ++record->soiMarkers; // the stream's end, now found
    record->streamLength[0] = newLength;
    globalState.embeddedJpegFound = 1;
}

} // namespace

void jpg_repair::ScanSourceFile(FILE* file, const QString& /*path*/, int64_t startOffset)
{
    GlobalState& g = globalState;
    BeginScan();
    g.savedFileSize = g.fileSize;
    g.multiStreamFile = 0;
    ScanSession session(file, g.currentFile);
    ActiveScan active(activeScan, &session);
    BlockReader& reader = session.walk;
    const int64_t end = g.fileSize;

    const bool oddEnds = !pairIs(reader, 0, SOI) || !pairIs(reader, end - 2, EOI);
    const int count = countStreamBoundaries(reader, startOffset, end);
    if (count < 0)
        return;
    g.multiStreamFile = count >= 6 || (count >= 4 && oddEnds) ? 1 : 0;
    if (g.multiStreamFile == 0) {
        WalkMarkers(session, startOffset, ScanKind::Source);
        return;
    }

    // Several images: only their start-of-image markers are recorded; the
    // recorder finds each image's stream from there. A start inside an APP
    // segment of the image around it (a thumbnail, or a stub that never
    // ends) is searched within that segment only.
    unsigned char head[71];
    std::vector<Container> segments; // of the header of the image around p
    walkFF(reader, startOffset, end, [&](int64_t p) {
        if (!streamStartAt(reader, p))
            return p + 1;
        const Container* inside = containerHolding(segments, p);
        streamSearchLast = inside != nullptr ? inside->last : -1;
        if (inside == nullptr)
            segments = appSegmentsOf(session.search, p, end);
        reader.read(p, head, int(sizeof head));
        RecordSegment(g.segmentHead, g.segmentTail, head, p);
        if (inside == nullptr)
            endBehindOwnHeader(session, g.segmentTail, p, segments, end);
        return p + 3;
    });
    streamSearchLast = -1;
    endUnfinishedStreams(g.segmentHead);
}

void jpg_repair::ScanTempFile(FILE* file, const QString& /*path*/, int64_t startOffset)
{
    BeginScan();
    ScanSession session(file, globalState.currentFile);
    ActiveScan active(activeScan, &session);
    WalkMarkers(session, startOffset, ScanKind::Extraction);
}

void jpg_repair::ScanEmbeddedStream(FILE* file, const QString& /*path*/, int64_t startOffset)
{
    BeginScan();
    globalState.oneTableDqtCount = 0;
    globalState.dhtSegmentCount = 0;
    ScanSession session(file, globalState.currentFile);
    ActiveScan active(activeScan, &session);
    WalkMarkers(session, startOffset, ScanKind::EmbeddedStream);
}

void jpg_repair::WalkMarkers(ScanSession& session, int64_t startOffset, ScanKind kind)
{
    GlobalState& g = globalState;
    const bool sourceFile = kind == ScanKind::Source;
    BlockReader& reader = session.walk;
    const int64_t end = g.fileSize;
    int soiCount = 0;
    bool dqtFlag = false;
    bool dhtFlag = false;
    bool sofFlag = false;

    unsigned char head[71];
    auto record = [&](int64_t at) {
        reader.read(at, head, int(sizeof head));
        if (kind == ScanKind::EmbeddedStream)
            RecordStreamSegment(g.streamSegmentHead, g.streamSegmentTail, head, at);
        else
            RecordSegment(g.segmentHead, g.segmentTail, head, at);
    };
    auto listBadMarker = [&](int64_t at) {
        AppendBadMarker(g.badMarkerHead, g.badMarkerTail, at - g.sosOffset);
    };

    walkFF(reader, startOffset, end, [&](int64_t p) {
        const unsigned code = reader.at(p + 1);
        if (!isSegmentMarker(code))
            return p + 1;
        // A length of 0 or 1 still moves the walk two bytes on, onto the
        // length field, which is then walked byte by byte.
        const int64_t behind = p + int64_t(reader.u16(p + 2)) + 2;

        if (code == SOI) {
            ++soiCount;
            if (soiCount == 1 && p == 0) {
                record(p);
                return p + 2;
            }
            if (!sourceFile && soiCount == 1)
                soiCount = 2; // a first SOI elsewhere stands for the second
            if (soiCount == 2) {
                secondSoiSeen = 1;
                record(p);
                return end - 2;
            }
            if (!sourceFile)
                return kLeave; // a third SOI ends the scan
            // The source walk passes over a stream it does not expect: on to
            // behind the first FF D9 that starts at end - 3 or earlier.
            const int64_t from = p + 2;
            if (from >= end)
                return kLeave;
            const int64_t eoi
                = walkFF(reader, from, end - 2, [&](int64_t r) { return reader.at(r + 1) == EOI ? kLeave : r + 1; });
            if (eoi == kStopped)
                return kLeave;
            return eoi < end - 2 ? eoi + 2 : p + 2;
        }

        switch (code) {
        case DQT:
            dqtSeen = 1;
            dqtFlag = true;
            record(p);
            return behind;
        case DHT:
            if (reader.u16(p + 2) <= 418) {
                dhtSeen = 1;
                dhtFlag = true;
            } else {
                dhtSeen = 0;
            }
            [[fallthrough]];
        case SOF0:
        case SOF1:
        case SOF2:
            if (code != DHT)
                sofFlag = true;
            // Tables or frame before any DQT or DHT: the walk steps into
            // the body instead of trusting the length, unless it is a whole
            // frame header, as encoders that write the frame before the
            // tables (and multi-picture files) have it.
            if (dhtSeen || dqtSeen || (code != DHT && wellFormedFrame(reader, p))) {
                record(p);
                return behind;
            }
            return p + 2;
        case SOS:
            if (!(dqtFlag && dhtFlag && sofFlag))
                return p + 2;
            record(p);
            g.sosOffset = p;
            if (sourceFile)
                walkSourceScanData(*this, reader, behind, end, record, listBadMarker);
            else
                walkScanData(reader, behind, end, record, listBadMarker);
            return kLeave;
        case EOI:
            // The source walk keeps only an EOI in the file's last two bytes.
            if (sourceFile && p != end - 2)
                return p + 2;
            record(p);
            return kLeave;
        default:
            if (soiCount == 0)
                return kLeave;
            record(p);
            return behind;
        }
    });
}
