// Reads an HTTP/1.1 reply from the bytes of its connection.
#include "update/HttpReplyReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// A chunk's size line may carry extensions; none is of any use here, and a
// line longer than this is no real server's.
constexpr qsizetype kChunkSizeLineLimit = 1024;
// More hexadecimal digits than this would pass what a qint64 holds.
constexpr qsizetype kChunkSizeDigits = 15;

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView withoutLeadingBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    return text;
}

// The blanks HTTP allows around a field's value are spaces and tabs only.
QByteArrayView withoutBlanks(QByteArrayView text)
{
    text = withoutLeadingBlanks(text);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// No control byte but a tab: a lone carriage return, a NUL or a vertical
// tab inside a line is no part of HTTP, and a reader that took one as a
// blank would see another message than one that took it as text.
bool plainText(QByteArrayView text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return (uchar(c) < 0x20 && c != '\t') || c == 0x7f; });
}

// A field's name is a token: letters, digits and a few marks, no blank.
bool isToken(QByteArrayView text)
{
    static constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
    const auto tokenChar = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || marks.find(c) != std::string_view::npos;
    };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), tokenChar);
}

// Digits of the base (10 or 16) and nothing else: no sign, prefix or
// blank, which Qt's number parsing would take.
bool allDigits(QByteArrayView text, int base = 10)
{
    const auto isDigit = [base](char c) { return base == 16 ? std::isxdigit(uchar(c)) != 0 : c >= '0' && c <= '9'; };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

} // namespace

void HttpReplyReader::take(QByteArrayView bytes, QByteArray& body)
{
    qsizetype at = 0;
    while (at < bytes.size() && (current == Stage::Header || current == Stage::Body)) {
        if (current == Stage::Header) {
            if (!collectLine(bytes, at, kHeaderLimit - headerBytes, Fault::HeaderTooLarge))
                continue;
            headerBytes += pending.size();
            headerLine(withoutLineEnd(std::exchange(pending, QByteArray())));
            continue;
        }
        const bool bodyBytes = framing == Framing::Length || (framing == Framing::Chunked && chunkPart == ChunkPart::Data);
        if (bodyBytes) {
            const qsizetype count = qsizetype(qMin(qint64(bytes.size() - at), bodyLeft));
            body.append(bytes.sliced(at, count));
            at += count;
            bodyLeft -= count;
            if (framing == Framing::Length && bodyLeft == 0)
                current = Stage::Complete;
            else if (framing == Framing::Chunked && bodyLeft == 0)
                chunkPart = ChunkPart::DataEnd;
            continue;
        }
        // The trailer is header too: it takes what the header left of kHeaderLimit.
        const qsizetype room = chunkPart == ChunkPart::Size ? kChunkSizeLineLimit
            : chunkPart == ChunkPart::DataEnd               ? 2
                                                            : kHeaderLimit - headerBytes;
        if (!collectLine(bytes, at, room, chunkPart == ChunkPart::Trailer ? Fault::HeaderTooLarge : Fault::NotHttp))
            continue;
        headerBytes += chunkPart == ChunkPart::Trailer ? pending.size() : 0;
        chunkLine(withoutLineEnd(std::exchange(pending, QByteArray())));
    }
}

void HttpReplyReader::connectionClosed()
{
    if (current == Stage::Header || current == Stage::Body)
        fail(Fault::Cut);
}

bool HttpReplyReader::collectLine(QByteArrayView bytes, qsizetype& at, qsizetype room, Fault whenTooLong)
{
    const char* start = bytes.data() + at;
    const qsizetype left = bytes.size() - at;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', size_t(left)));
    const qsizetype count = newline ? qsizetype(newline - start) + 1 : left;
    if (pending.size() + count > room) {
        fail(whenTooLong);
        return false;
    }
    pending.append(start, count);
    at += count;
    return newline != nullptr;
}

void HttpReplyReader::headerLine(QByteArrayView line)
{
    if (!plainText(line)) {
        fail(Fault::NotHttp);
        return;
    }
    if (!statusLineSeen) {
        // An empty line before the status line is passed over, as HTTP allows.
        if (line.isEmpty())
            return;
        statusLine(line);
        return;
    }
    if (line.isEmpty()) {
        endHeader();
        return;
    }
    const std::optional<Field> field = fieldOf(line);
    if (!field) {
        fail(Fault::NotHttp);
        return;
    }
    if (field->name == "content-length") {
        // Two lengths that differ leave the body's end unknown.
        const bool valid = allDigits(field->value) && field->value.size() <= 18;
        const qint64 length = valid ? field->value.toLongLong() : -1;
        if (!valid || (contentLength >= 0 && contentLength != length)) {
            fail(Fault::NotHttp);
            return;
        }
        contentLength = length;
    } else if (field->name == "transfer-encoding") {
        // An empty coding would leave a body read to the close that its
        // server may have framed otherwise.
        if (field->value.isEmpty()) {
            fail(Fault::NotHttp);
            return;
        }
        if (!transferEncoding.isEmpty())
            transferEncoding += ',';
        transferEncoding += field->value.toByteArray().toLower();
    }
}

void HttpReplyReader::statusLine(QByteArrayView line)
{
    // "HTTP/1.x 200 Reason", the status a final or an interim one.
    const bool shaped = line.size() >= 12 && line.startsWith("HTTP/1.") && allDigits(line.sliced(7, 1)) && line[8] == ' '
        && allDigits(line.sliced(9, 3)) && (line.size() == 12 || line[12] == ' ');
    const int code = shaped ? line.sliced(9, 3).toInt() : 0;
    if (code < 100 || code > 599) {
        fail(Fault::NotHttp);
        return;
    }
    status = code;
    minorVersion = line[7] - '0';
    reason = line.size() > 13 ? line.sliced(13).toByteArray() : QByteArray();
    statusLineSeen = true;
}

std::optional<HttpReplyReader::Field> HttpReplyReader::fieldOf(QByteArrayView line)
{
    // A line that starts with a blank folds onto the field before it, a
    // form HTTP no longer allows: read or passed over, it changes what
    // that field says. A blank before the colon is refused for the same
    // reason: one reader takes "Transfer-Encoding " as the name, another
    // does not.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || !isToken(line.first(colon)))
        return std::nullopt;
    return Field {line.first(colon).toByteArray().toLower(), withoutBlanks(line.sliced(colon + 1))};
}

void HttpReplyReader::endHeader()
{
    // An interim reply (100 Continue and the like): the real one follows.
    if (status >= 100 && status < 200 && status != 101) {
        statusLineSeen = false;
        contentLength = -1;
        transferEncoding.clear();
        return;
    }
    headerEnded = true;
    current = Stage::Body;
    if (status == 101 || status == 204 || status == 304) {
        current = Stage::Complete;
        return;
    }
    if (!transferEncoding.isEmpty()) {
        // Only chunks are read: a compressed transfer was never asked for.
        // Chunks beside a stated length leave the body's end in doubt, as
        // do chunks in an HTTP/1.0 reply, which knows none.
        if (transferEncoding != "chunked" || contentLength >= 0 || minorVersion == 0) {
            fail(Fault::NotHttp);
            return;
        }
        framing = Framing::Chunked;
        chunkPart = ChunkPart::Size;
        return;
    }
    if (contentLength >= 0) {
        framing = Framing::Length;
        bodyLeft = contentLength;
        if (bodyLeft == 0)
            current = Stage::Complete;
        return;
    }
    fail(Fault::EndUnstated);
}

void HttpReplyReader::chunkLine(QByteArrayView line)
{
    switch (chunkPart) {
    case ChunkPart::Size: {
        // Hexadecimal digits, then at most an extension after its ";",
        // which blanks may precede.
        const qsizetype digitCount = std::find_if_not(line.begin(), line.end(), [](char c) {
            return std::isxdigit(uchar(c)) != 0;
        }) - line.begin();
        const QByteArrayView digits = line.first(digitCount);
        const QByteArrayView extension = withoutLeadingBlanks(line.sliced(digitCount));
        const bool extensionValid = digitCount == line.size() || (extension.startsWith(';') && plainText(extension));
        bool valid = allDigits(digits, 16) && digits.size() <= kChunkSizeDigits && extensionValid;
        const qint64 size = valid ? digits.toLongLong(&valid, 16) : -1;
        if (!valid || size < 0) {
            fail(Fault::NotHttp);
            return;
        }
        bodyLeft = size;
        chunkPart = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
        return;
    }
    case ChunkPart::DataEnd:
        if (!line.isEmpty()) {
            fail(Fault::NotHttp);
            return;
        }
        chunkPart = ChunkPart::Size;
        return;
    case ChunkPart::Trailer:
        // Its fields are of no use here, but their lines keep the header's rules.
        if (line.isEmpty())
            current = Stage::Complete;
        else if (!plainText(line) || !fieldOf(line))
            fail(Fault::NotHttp);
        return;
    case ChunkPart::Data:
        return;
    }
}

void HttpReplyReader::fail(Fault why)
{
    current = Stage::Broken;
    broken = why;
    pending.clear();
}
