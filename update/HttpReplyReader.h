// Reads an HTTP/1.1 reply from the bytes of its connection: the status line
// and header, held to a size of their own, then the body, whose end is told
// by its final chunk or its stated length.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class HttpReplyReader {
public:
    // The most the status line and header may take, interim replies and a
    // chunked body's trailer included, all together: far more than any real
    // server sends, and a small, fixed amount of memory whatever a server
    // sends.
    static constexpr qsizetype kHeaderLimit = 64 * 1024;

    enum class Stage {
        Header,   // the status line and header are still arriving
        Body,     // the header is in; the body is arriving
        Complete, // the whole reply is in
        Broken,   // the reply cannot be read on: fault() says why
    };
    enum class Fault {
        None,
        HeaderTooLarge, // the header passed kHeaderLimit before it ended
        NotHttp,        // the bytes break HTTP's rules, or use a framing this reader does not know
        EndUnstated,    // the header states no end of the body (no length, no chunks): only a close would end it
        Cut,            // the connection closed before the reply's end
    };

    // Takes the next bytes the connection delivered, in order; the body's
    // bytes among them are appended to body. Bytes after the reply's end,
    // or after it broke, are passed over.
    void take(QByteArrayView bytes, QByteArray& body);
    // The connection closed: a reply not yet at its end is cut. A body that
    // only the close would end is never taken: a reset, or a TLS connection
    // cut without its closure alert, ends a connection the same way to this
    // reader, so a cut body could pass for a whole one.
    void connectionClosed();

    Stage stage() const { return current; }
    // The final reply's header has ended: its status and stated length hold.
    bool headerComplete() const { return headerEnded; }
    Fault fault() const { return broken; }
    int statusCode() const { return status; }
    QByteArray reasonPhrase() const { return reason; }
    // The body's length as the header states it, or -1 when it states none.
    qint64 statedLength() const { return contentLength; }

private:
    enum class Framing { None, Length, Chunked };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };
    struct Field {
        QByteArray name; // in lower case
        QByteArrayView value; // without the blanks around it
    };

    // One whole line of the header or of a chunked body's framing.
    void headerLine(QByteArrayView line);
    void statusLine(QByteArrayView line);
    // A header or trailer line's field, or none when the line is no field.
    static std::optional<Field> fieldOf(QByteArrayView line);
    void chunkLine(QByteArrayView line);
    void endHeader();
    void fail(Fault why);
    // Collects bytes up to a line's end into pending; true once a whole line
    // is there. A line longer than room breaks the reply with whenTooLong.
    bool collectLine(QByteArrayView bytes, qsizetype& at, qsizetype room, Fault whenTooLong);

    Stage current = Stage::Header;
    Fault broken = Fault::None;
    Framing framing = Framing::None;
    ChunkPart chunkPart = ChunkPart::Size;
    QByteArray pending;
    // Of the header and the trailer so far.
    qsizetype headerBytes = 0;
    bool statusLineSeen = false;
    bool headerEnded = false;
    int status = 0;
    // x of the status line's HTTP/1.x.
    int minorVersion = 1;
    QByteArray reason;
    qint64 contentLength = -1;
    QByteArray transferEncoding;
    // Body bytes still to come: of the stated length, or of the current chunk.
    qint64 bodyLeft = 0;
};
