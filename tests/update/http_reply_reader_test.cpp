// The reading of an HTTP reply from its connection's bytes: where its header
// and body end, what breaks it, and its header's bound. Each reply is given
// whole and a byte at a time: where the bytes part must change nothing.
#include "update/HttpReplyReader.h"

#include <gtest/gtest.h>

namespace {

using Stage = HttpReplyReader::Stage;
using Fault = HttpReplyReader::Fault;

// The reader and the body bytes it passed on are kept together, so each case can check the
// reader's stage and fault beside what was stored.
struct Read {
    HttpReplyReader reader;
    QByteArray body;
};

// Reads bytes in pieces of pieceSize, then the close when closes.
Read readReply(const QByteArray& bytes, qsizetype pieceSize, bool closes)
{
    Read read;
    // The last piece is whatever is left: ten bytes in pieces of 4 go as 4, 4 and 2. With no bytes
    // at all the loop never runs, and only the close, if asked for, reaches the reader.
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
        read.reader.take(QByteArrayView(bytes).sliced(at, qMin(pieceSize, bytes.size() - at)), read.body);
    // The close comes only after every byte, as a connection would end. A reader never told of it
    // keeps a cut body unfinished rather than broken.
    if (closes)
        read.reader.connectionClosed();
    return read;
}

TEST(HttpReplyReaderTest, RepliesEndWhereTheirFramingSays)
{
    // The chunk extension ";name=value" and the trailer line after the final chunk must both be
    // read past, leaving only "hello world" as the body. "Chunked" in mixed case must still count
    // as chunked.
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
    // In the first case the bytes after the stated length of 5 are not taken into the body: the
    // reply is complete at "hello".
    const Case cases[] = {
        {"a stated length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false, Stage::Complete, Fault::None, "hello"},
        {"a stated length cut", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", true, Stage::Broken, Fault::Cut, "hello"},
        {"chunks with an extension and a trailer", trailer, false, Stage::Complete, Fault::None, "hello world"},
        {"chunks closed without the final chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
            Stage::Broken, Fault::Cut, "hello"},
        {"chunks closed inside the trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-T: t\r\n", true,
            Stage::Broken, Fault::Cut, ""},
        {"a body only the close would end", "HTTP/1.0 200 OK\r\n\r\nhello", true, Stage::Broken, Fault::EndUnstated, ""},
        {"a body only the close would end, before the close", "HTTP/1.1 200 OK\r\n\r\nhello", false, Stage::Broken,
            Fault::EndUnstated, ""},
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
        // Each reply goes once a byte at a time and once whole. qMax keeps the piece size at 1 for
        // the empty case, since a piece size of 0 would never move readReply's loop forward.
        for (const qsizetype pieceSize : {qsizetype(1), qMax(qsizetype(1), c.bytes.size())}) {
            SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << pieceSize);
            const Read read = readReply(c.bytes, pieceSize, c.closes);
            EXPECT_EQ(read.reader.stage(), c.stage);
            EXPECT_EQ(read.reader.fault(), c.fault);
            // The body is compared even for broken replies: bytes stored before the fault stay
            // stored. In the last case, "he" is kept before the reader finds "llo" where the line
            // end after a 2-byte chunk should be.
            EXPECT_EQ(read.body, c.body);
        }
    }
}

// Replies whose framing one reader would take one way and another reader
// another: each is refused, never read to a body, even when the connection
// closes after it (a body read to the close would then be complete).
TEST(HttpReplyReaderTest, RepliesOutsideHttpsSyntaxAreRefused)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray body;
    };
    // Every case ends in a close, so a body that only the close would end would look complete. A
    // refusal must therefore come from the header or chunk syntax alone.
    const Case cases[] = {
        {"a folded coding", ok + "Transfer-Encoding:\r\n chunked\r\n\r\n7\r\n4.5.0.9\r\n0\r\n\r\n", ""},
        {"a folded length", ok + "Content-Length: 1\r\n 8\r\n\r\n" + QByteArray(18, 'x'), ""},
        {"a field folded with a tab", ok + "X-Note: a\r\n\tb\r\nContent-Length: 0\r\n\r\n", ""},
        {"a folded line first", ok + " X-Note: a\r\nContent-Length: 0\r\n\r\n", ""},
        {"a blank before a coding's colon", ok + "Transfer-Encoding : chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", ""},
        {"a blank before a length's colon", ok + "Content-Length : 9\r\n\r\nhello", ""},
        {"a length ending in a vertical tab", ok + "Content-Length: 5\v\r\n\r\nhello", ""},
        {"a coding ending in a vertical tab", ok + "Transfer-Encoding: chunked\v\r\n\r\n0\r\n\r\n", ""},
        {"a lone carriage return in a field", ok + "X-Note: a\rContent-Length: 0\r\n\r\n", ""},
        {"an empty coding", ok + "Transfer-Encoding:\r\n\r\nhello", ""},
        {"an empty coding beside chunked", ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: \r\n\r\n0\r\n\r\n", ""},
        {"chunks in an HTTP/1.0 reply", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", ""},
        {"chunked twice", ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", ""},
        {"a minor version that is a NUL", QByteArray("HTTP/1.\0 200 OK\r\n\r\nhello", 24), ""},
        {"a minor version that is a letter", "HTTP/1.x 200 OK\r\n\r\nhello", ""},
        {"a status below 100", "HTTP/1.1 001 OK\r\n\r\nhello", ""},
        {"a status above 599", "HTTP/1.1 600 OK\r\n\r\nhello", ""},
        {"a chunk size after a blank", chunked + " 5\r\nhello\r\n0\r\n\r\n", ""},
        {"a chunk size before a blank", chunked + "5 \r\nhello\r\n0\r\n\r\n", ""},
        {"a chunk size before a tab", chunked + "5\t\r\nhello\r\n0\r\n\r\n", ""},
        {"a chunk size after a vertical tab", chunked + "\v5\r\nhello\r\n0\r\n\r\n", ""},
        {"a chunk size before carriage returns", chunked + "5\r\r\r\r\nhello\r\n0\r\n\r\n", ""},
        {"a chunk size before a form feed", chunked + "5\f\nhello\r\n0\r\n\r\n", ""},
        {"a chunk one byte longer than its size", chunked + "2\r\nhel\n0\r\n\r\n", "he"},
        {"a folded trailer line", chunked + "5\r\nhello\r\n0\r\nX-T: a\r\n b\r\n\r\n", "hello"},
    };
    for (const Case& c : cases) {
        // Unlike the first test, no qMax is needed here: no case is empty, so the whole size is
        // never 0.
        for (const qsizetype pieceSize : {qsizetype(1), c.bytes.size()}) {
            SCOPED_TRACE(testing::Message() << c.what << ", pieces of " << pieceSize);
            const Read read = readReply(c.bytes, pieceSize, true);
            EXPECT_EQ(read.reader.stage(), Stage::Broken);
            EXPECT_EQ(read.reader.fault(), Fault::NotHttp);
            // Most cases store nothing. In the last two, the bytes before the fault are already
            // stored: "he" before the stray line feed, and "hello" before the folded trailer line.
            EXPECT_EQ(read.body, c.body);
        }
    }
}

// The blanks HTTP does allow: spaces and tabs around a value, and before a
// chunk's extension.
TEST(HttpReplyReaderTest, BlanksWhereHttpAllowsThemAreRead)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    // These three replies differ only in where blanks stand: no blank after the colon, spaces and
    // tabs around the value, and blanks between a chunk size and its extension.
    const QByteArray lengths[] = {ok + "Content-Length:5\r\n\r\nhello", ok + "Content-Length: \t5 \t\r\n\r\nhello",
        ok + "Transfer-Encoding:\tChunked \r\n\r\n5 \t;name=value\r\nhello\r\n0\r\n\r\n"};
    for (const QByteArray& bytes : lengths) {
        SCOPED_TRACE(bytes.toStdString());
        // Read a byte at a time with no close, so completion must come from the stated length or
        // the final chunk alone.
        const Read read = readReply(bytes, 1, false);
        EXPECT_EQ(read.reader.stage(), Stage::Complete);
        EXPECT_EQ(read.body, "hello");
    }
}

TEST(HttpReplyReaderTest, TheStatusReasonAndStatedLengthAreRead)
{
    // Pieces of 7 split the status line inside the reason phrase. The phrase must still come back
    // whole, with its spaces and markup as sent.
    const Read read = readReply("HTTP/1.1 404 Not <b>Found</b>\r\nContent-Length: 0\r\n\r\n", 7, false);
    EXPECT_TRUE(read.reader.headerComplete());
    EXPECT_EQ(read.reader.statusCode(), 404);
    EXPECT_EQ(read.reader.reasonPhrase(), "Not <b>Found</b>");
    EXPECT_EQ(read.reader.statedLength(), 0);
    // A status line that ends right after the code gives an empty reason, not a fault.
    EXPECT_EQ(readReply("HTTP/1.1 200\r\n\r\n", 1, false).reader.reasonPhrase(), "");
    // A reply that states no end of its body still tells its status: a
    // refused one is named by it.
    const Read unframed = readReply("HTTP/1.0 404 Not Found\r\n\r\ngone", 1, false);
    EXPECT_TRUE(unframed.reader.headerComplete());
    EXPECT_EQ(unframed.reader.statusCode(), 404);
}

// The header's bound holds however the header grows: one endless line, many
// short lines, interim replies, or a chunked body's trailer, which counts
// with the header. A header just within it is read.
TEST(HttpReplyReaderTest, AHeaderPastItsBoundBreaksTheReply)
{
    const qsizetype bound = HttpReplyReader::kHeaderLimit;
    QByteArray lines;
    // Each line is 8 bytes. The loop stops only once the lines together are past the bound.
    while (lines.size() <= bound)
        lines += "X-H: v\r\n";
    QByteArray interim;
    // Each interim reply is 25 bytes, added until the interim replies together reach at least the
    // bound.
    while (interim.size() < bound)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    const QByteArray empty = status + "Content-Length: 0\r\n";
    // The header comes to exactly the bound: 36 bytes of status and length lines, 7 of "X-Big: ",
    // bound minus 47 of padding, and 4 of line ends. For example, 36 + 7 + (bound − 47) + 4 =
    // bound.
    const QByteArray fits = empty + "X-Big: " + QByteArray(bound - empty.size() - 11, 'a') + "\r\n\r\n";
    const QByteArray chunkedHead = status + "Transfer-Encoding: chunked\r\n";
    // With each of header and trailer over half the bound, only their sum passes it. The
    // within-bound case uses half of this for each.
    const qsizetype half = bound / 2 + 1024;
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
        {"a header of the bound's size", fits, Stage::Complete},
        {"a header and a trailer past the bound together",
            chunkedHead + "X-Big: " + QByteArray(half, 'a') + "\r\n\r\n0\r\nX-T: " + QByteArray(half, 't') + "\r\n\r\n",
            Stage::Broken},
        {"a header and a trailer within the bound together",
            chunkedHead + "X-Big: " + QByteArray(half / 2, 'a') + "\r\n\r\n0\r\nX-T: " + QByteArray(half / 2, 't')
                + "\r\n\r\n",
            Stage::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of 4096 bytes let a header grow across many takes, so the bound must hold between
        // calls and not only within one piece.
        const Read read = readReply(c.bytes, 4096, false);
        EXPECT_EQ(read.reader.stage(), c.stage);
        // In this test, every broken reply must be broken by the header's size and nothing else.
        // Every complete one has no fault.
        EXPECT_EQ(read.reader.fault(), c.stage == Stage::Broken ? Fault::HeaderTooLarge : Fault::None);
    }
}

} // namespace
