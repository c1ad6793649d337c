// The reading of an HTTP reply from its connection's bytes: where its header
// and body end, what breaks it, and its header's bound. Each reply is given
// whole and a byte at a time: where the bytes part must change nothing.
#include "update/HttpReplyReader.h"

#include <gtest/gtest.h>

namespace {

using Stage = HttpReplyReader::Stage;
using Fault = HttpReplyReader::Fault;

struct Read {
    HttpReplyReader reader;
    QByteArray body;
};

// Reads bytes in pieces of pieceSize, then the close when closes.
Read readReply(const QByteArray& bytes, qsizetype pieceSize, bool closes)
{
    Read read;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        read.reader.take(QByteArrayView(bytes).sliced(at, qMin(pieceSize, bytes.size() - at)), read.body);
    if (closes)
        read.reader.connectionClosed();
    return read;
}

TEST(HttpReplyReaderTest, RepliesEndWhereTheirFramingSays)
{
    const QByteArray trailer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                               "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        bool closes;
        Stage stage;
        Fault fault;
        QByteArray body;
    };
    const Case cases[] = {
        {"a stated length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, Stage::Complete, Fault::None, "hello"},
        {"a stated length cut", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", true, Stage::Broken, Fault::Cut, "hello"},
        {"chunks with an extension and a trailer", trailer, false, Stage::Complete, Fault::None, "hello world"},
        {"chunks closed without the final chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
            Stage::Broken, Fault::Cut, "hello"},
        {"chunks closed inside the trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: t\r\n", true,
            Stage::Broken, Fault::Cut, ""},
        {"a body ended by the close", "HTTP/1.0 200 OK\r\n\r\nhello", true, Stage::Complete, Fault::None, "hello"},
        {"an interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false,
            Stage::Complete, Fault::None, "ok"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", false, Stage::Complete, Fault::None, ""},
        {"a header cut", "HTTP/1.1 200 OK\r\nContent-Le", true, Stage::Broken, Fault::Cut, ""},
        {"nothing at all", "", true, Stage::Broken, Fault::Cut, ""},
        {"another protocol", "ICY 200 OK\r\n\r\n", false, Stage::Broken, Fault::NotHttp, ""},
        {"lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", false, Stage::Broken,
            Fault::NotHttp, ""},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, Stage::Broken, Fault::NotHttp, ""},
        {"a compressed transfer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, Stage::Broken,
            Fault::NotHttp, ""},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, Stage::Broken,
            Fault::NotHttp, ""},
        {"a chunk size with a prefix", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x5\r\nhello\r\n0\r\n\r\n",
            false, Stage::Broken, Fault::NotHttp, ""},
        {"a chunk size with a sign", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+5\r\nhello\r\n0\r\n\r\n",
            false, Stage::Broken, Fault::NotHttp, ""},
        {"chunks beside a stated length",
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
            Stage::Broken, Fault::NotHttp, ""},
        {"a chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n", false,
            Stage::Broken, Fault::NotHttp, "he"},
    };
    for (const Case& c : cases) {
        for (const qsizetype pieceSize : {qsizetype(1), qMax(qsizetype(1), c.bytes.size())}) {
            SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << pieceSize);
            const Read read = readReply(c.bytes, pieceSize, c.closes);
            EXPECT_EQ(read.reader.stage(), c.stage);
            EXPECT_EQ(read.reader.fault(), c.fault);
            EXPECT_EQ(read.body, c.body);
        }
    }
}

TEST(HttpReplyReaderTest, TheStatusReasonAndStatedLengthAreRead)
{
    const Read read = readReply("HTTP/1.1 404 Not <b>Found</b>\r\nContent-Length: 0\r\n\r\n", 7, false);
    EXPECT_TRUE(read.reader.headerComplete());
    EXPECT_EQ(read.reader.statusCode(), 404);
    EXPECT_EQ(read.reader.reasonPhrase(), "Not <b>Found</b>");
    EXPECT_EQ(read.reader.statedLength(), 0);
    EXPECT_EQ(readReply("HTTP/1.1 200\r\n\r\n", 1, false).reader.reasonPhrase(), "");
}

// The header's bound holds however the header grows: one endless line, many
// short lines, interim replies, or a chunked body's trailer. A header just
// within it is read.
TEST(HttpReplyReaderTest, AHeaderPastItsBoundBreaksTheReply)
{
    const qsizetype bound = HttpReplyReader::kHeaderLimit;
    QByteArray lines;
    while (lines.size() <= bound)
        lines += "X-H: v\r\n";
    QByteArray interim;
    while (interim.size() < bound)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    const QByteArray fits = status + "X-Big: " + QByteArray(bound - status.size() - 11, 'a') + "\r\n\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        Stage stage;
    };
    const Case cases[] = {
        {"one endless line", status + "X-Big: " + QByteArray(bound, 'a'), Stage::Broken},
        {"endless lines", status + lines, Stage::Broken},
        {"endless interim replies", interim, Stage::Broken},
        {"an endless trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" + lines, Stage::Broken},
        {"a header of the bound's size", fits, Stage::Body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read read = readReply(c.bytes, 4096, false);
        EXPECT_EQ(read.reader.stage(), c.stage);
        EXPECT_EQ(read.reader.fault(), c.stage == Stage::Broken ? Fault::HeaderTooLarge : Fault::None);
    }
}

} // namespace
