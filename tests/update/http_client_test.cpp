// The update's HTTP client against a local server: when a request counts as
// stalled, when a body counts as whole, which replies it refuses, and that a
// failed request lets go of its connection at once.
#include "tests/update/ClosedByClient.h"
#include "tests/update/TestCertificates.h"
#include "tests/update/UpdateTestSupport.h"
#include "devsupport/ConnectedSockets.h"
#include "devsupport/EndlessReplyServer.h"
#include "update/HttpClient.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

#include <chrono>

namespace {

using namespace updatetest;

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UpdateTestEnvironment);

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(body.open(QIODevice::ReadWrite)); }

    // Fetches fileName from the server into body; whether the request failed.
    bool fetchFails(const QString& fileName)
    {
        HttpClient client(nullptr);
        QSignalSpy finished(&client, &HttpClient::requestFinished);
        client.get(QUrl(server.base() + fileName), &body, 1 << 20, HttpClient::OverLimit::Fail);
        EXPECT_TRUE(finished.wait(testsupport::kStateWaitMs));
        failure = client.failure();
        return finished.isEmpty() || finished.first().at(1).toBool();
    }

    LocalHttpServer server;
    QBuffer body;
    HttpClient::Failure failure = HttpClient::Failure::None;
};

TEST_F(HttpClientTest, AFreshProcessWaitsSixtySecondsForData)
{
    EXPECT_EQ(updatehooks::downloadIdleLimit(), std::chrono::seconds(60));
}

// Each piece comes well within the limit, the whole body well after it.
TEST_F(HttpClientTest, SteadySlowDataIsNeverCutByTheStallLimit)
{
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::milliseconds(600); });
    Reply slow;
    slow.body = QByteArray(1000, 'i');
    slow.dripMs = 100;
    server.answer("slow", slow);
    EXPECT_FALSE(fetchFails("slow"));
    EXPECT_EQ(failure, HttpClient::Failure::None);
    EXPECT_EQ(body.data(), slow.body);
}

// A reply that states its length and also sends chunks, whose final chunk
// comes long before that length: where its body ends is in doubt, and it
// fails as a reply that breaks HTTP's rules, never taken whole.
TEST_F(HttpClientTest, ABodyFramedBothByChunksAndByALengthFails)
{
    Reply cut;
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
              "64\r\n" + QByteArray(100, 'i') + "\r\n0\r\n\r\n";
    server.answer("cut", cut);
    EXPECT_TRUE(fetchFails("cut"));
    EXPECT_EQ(failure, HttpClient::Failure::BadReply);
}

} // namespace

namespace {

// A chunked body whose connection closes between two chunks, before the
// final zero-length chunk, is cut, whatever the chunks' size and however the
// close meets the client's reading: each case runs many times, and each run
// sends its request once: a request sent again could be answered whole.
TEST_F(HttpClientTest, AChunkedBodyWithoutItsFinalChunkIsAlwaysCut)
{
    struct Case {
        const char* what;
        qsizetype bodySize;
        int chunkSize;
        bool finalChunk;
        int runs;
    };
    const Case cases[] = {
        {"large chunks, without the final chunk", 16 * 64 * 1024, 64 * 1024, false, 40},
        {"a short text in 7-byte chunks, without the final chunk", 30000, 7, false, 60},
        {"large chunks, whole", 16 * 64 * 1024, 64 * 1024, true, 10},
        {"a short text in 7-byte chunks, whole", 30000, 7, true, 10},
    };
    for (const Case& c : cases) {
        Reply chunked;
        chunked.body = QByteArray(c.bodySize, 'c');
        chunked.chunkSize = c.chunkSize;
        chunked.finalChunk = c.finalChunk;
        server.answer("chunked", chunked);
        const qsizetype requestsBefore = server.requested().size();
        for (int run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(testing::Message() << c.what << ", run " << run);
            body.buffer().clear();
            body.seek(0);
            EXPECT_EQ(fetchFails("chunked"), !c.finalChunk);
            EXPECT_EQ(failure, c.finalChunk ? HttpClient::Failure::None : HttpClient::Failure::Cut) << int(failure);
            if (c.finalChunk) {
                EXPECT_EQ(body.data(), chunked.body);
            }
        }
        // None is sent again, even a while after its close.
        QTest::qWait(1000);
        EXPECT_EQ(server.requested().size(), requestsBefore + c.runs) << c.what;
    }
}

// The same while the header slot holds a message box open: the server sends
// the whole body and closes while the connection's buffer is full and
// nothing of it is taken. The cut is told as soon as the rest is read.
TEST_F(HttpClientTest, AChunkedBodyCutWhileItsBufferIsFullIsNeverWhole)
{
    Reply chunked;
    chunked.body = QByteArray(8 * 64 * 1024, 'c');
    chunked.chunkSize = 64 * 1024;
    for (const bool finalChunk : {false, true}) {
        chunked.finalChunk = finalChunk;
        server.answer("chunked", chunked);
        for (int run = 0; run < 12; ++run) {
            SCOPED_TRACE(testing::Message() << "final chunk " << finalChunk << ", run " << run);
            body.buffer().clear();
            body.seek(0);
            HttpClient client(nullptr);
            QObject::connect(&client, &HttpClient::responseHeaderReceived, &client, [] {
                QEventLoop messageBox;
                QTimer::singleShot(300, &messageBox, &QEventLoop::quit);
                messageBox.exec();
            });
            QSignalSpy finished(&client, &HttpClient::requestFinished);
            client.get(QUrl(server.base() + "chunked"), &body, 1 << 20, HttpClient::OverLimit::Fail);
            ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
            EXPECT_EQ(client.failure(), finalChunk ? HttpClient::Failure::None : HttpClient::Failure::Cut);
            EXPECT_EQ(finished.first().at(1).toBool(), !finalChunk);
            if (finalChunk) {
                EXPECT_EQ(body.data(), chunked.body);
            }
        }
    }
}

// However a connection ends, a clean close, a reset, or over TLS a cut
// without the closure alert (all of which Qt reports as the same close), a
// body counts as whole only when it came to the end its header stated: a
// length or a final chunk. A body that only the close would end is never
// taken, whole or cut: nothing of it is stored.
TEST_F(HttpClientTest, ABodyIsWholeOnlyAtTheEndItsHeaderStated)
{
    TestCertificates certificates;
    ASSERT_TRUE(!QSslSocket::supportsSsl() || certificates.ready()) << "openssl could not make the authority";
    const platform::StandIn trusted(updatehooks::certificateAuthorities, [&certificates] {
        return QList<QSslCertificate> {certificates.authority()};
    });
    LocalHttpServer tls(tlsListener(certificates.serverFor("IP:127.0.0.1", TestCertificates::SignedBy::Authority)));
    const QByteArray text = "4.5.0.9\r\n4.5.1.0\r\n";
    const QByteArray cutText = text.left(11);
    const QByteArray length = "HTTP/1.1 200 OK\r\nContent-Length: 18\r\nConnection: close\r\n\r\n";
    const QByteArray chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n12\r\n";
    const QByteArray closeOnly = "HTTP/1.0 200 OK\r\n\r\n";
    const QString noEnd = "the server's reply does not say where it ends";
    struct Framed {
        const char* what;
        QByteArray raw;
        HttpClient::Failure failure;
        QString reason;
    };
    const Framed framings[] = {
        {"a stated length, whole", length + text, HttpClient::Failure::None, ""},
        {"a stated length, cut", length + cutText, HttpClient::Failure::Cut, ""},
        {"chunks, whole", chunks + text + "\r\n0\r\n\r\n", HttpClient::Failure::None, ""},
        {"chunks, cut", chunks + cutText, HttpClient::Failure::Cut, ""},
        {"the close alone, whole", closeOnly + text, HttpClient::Failure::BadReply, noEnd},
        {"the close alone, cut", closeOnly + cutText, HttpClient::Failure::BadReply, noEnd},
    };
    const std::pair<const char*, Ending> endings[] = {
        {"a clean close", Ending::Close}, {"a reset", Ending::Reset}, {"a TLS cut", Ending::CutTls}};
    for (LocalHttpServer* answering : {&server, &tls}) {
        if (answering == &tls && !QSslSocket::supportsSsl())
            continue;
        for (const auto& [endingName, ending] : endings) {
            if (ending == Ending::CutTls && answering == &server)
                continue;
            for (const Framed& f : framings) {
                SCOPED_TRACE(testing::Message() << f.what << ", " << endingName << ", " << answering->base().toStdString());
                Reply reply;
                reply.raw = f.raw;
                reply.ending = ending;
                answering->answer("version", reply);
                body.buffer().clear();
                body.seek(0);
                HttpClient client(nullptr);
                QSignalSpy finished(&client, &HttpClient::requestFinished);
                client.get(QUrl(answering->base() + "version"), &body, 1 << 20, HttpClient::OverLimit::Fail);
                ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
                EXPECT_EQ(finished.first().at(1).toBool(), f.failure != HttpClient::Failure::None);
                EXPECT_EQ(client.failure(), f.failure);
                EXPECT_EQ(client.reason(), f.reason);
                if (f.failure == HttpClient::Failure::None) {
                    EXPECT_EQ(body.data(), text);
                }
                if (f.failure == HttpClient::Failure::BadReply) {
                    EXPECT_TRUE(body.data().isEmpty());
                }
            }
        }
    }
}

// A reply whose status the client refuses fails the request by itself,
// with or without a body, chunked or not, even when no caller aborts it:
// nothing of it is stored, and its connection is closed before the header
// slot (which may hold a message box open) runs.
TEST_F(HttpClientTest, ARefusedStatusFailsTheRequestWithoutACallersAbort)
{
    Reply noContent{204, "No Content", QByteArray(), false, -1};
    Reply moved{301, "Moved Permanently", "elsewhere", true, -1};
    Reply partial{206, "Partial Content", QByteArray(5000, 'p'), true, -1};
    partial.chunkSize = 1000;
    const std::pair<const char*, Reply> cases[] = {{"204", noContent}, {"301", moved}, {"206", partial}};
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        body.buffer().clear();
        body.seek(0);
        server.answer(name, reply);
        HttpClient client(nullptr);
        int socketsInSlot = -1;
        QObject::connect(&client, &HttpClient::responseHeaderReceived, &client, [this, &socketsInSlot] {
            socketsInSlot = devsupport::socketsConnectedTo(quint16(QUrl(server.base()).port()));
        });
        QSignalSpy finished(&client, &HttpClient::requestFinished);
        client.get(QUrl(server.base() + name), &body, 1 << 20, HttpClient::OverLimit::Fail);
        ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
        EXPECT_TRUE(finished.first().at(1).toBool());
        EXPECT_EQ(client.failure(), HttpClient::Failure::Refused);
        EXPECT_EQ(client.reason(), QString::number(reply.status) + ' ' + QString::fromLatin1(reply.reason));
        EXPECT_EQ(socketsInSlot, 0);
        EXPECT_TRUE(body.data().isEmpty());
    }
}

// A caller may delete the client in a slot of any of its signals, wherever
// the client emits it: inside the connection's own signal, with more of the
// reply still to read, at the cap of a body kept in part, for a refused
// reply, at the finish, or in the header slot of a second request that a
// progress slot started and waits for in an event loop of its own (as a
// modal box would), over http and https. The client touches nothing of
// itself after that (a sanitized build reports any use of it), and its
// connections are closed. Each socket outlives every signal of its own that
// the slot runs in: Qt goes on using it after the slot, unseen by the
// sanitizers, as Qt is not built with them; a case whose fault may not show
// every time runs several times.
TEST_F(HttpClientTest, ACallerMayDeleteTheClientInAnyOfItsSlots)
{
    TestCertificates certificates;
    ASSERT_TRUE(!QSslSocket::supportsSsl() || certificates.ready()) << "openssl could not make the authority";
    const platform::StandIn trusted(updatehooks::certificateAuthorities, [&certificates] {
        return QList<QSslCertificate> {certificates.authority()};
    });
    LocalHttpServer tls(tlsListener(certificates.serverFor("IP:127.0.0.1", TestCertificates::SignedBy::Authority)));
    Reply large;
    large.body = QByteArray(4 << 20, 'b');
    for (LocalHttpServer* answering : {&server, &tls})
        answering->answer("large", large);
    enum class Slot { Header, Progress, Finished, SecondRequestsHeader };
    struct Case {
        const char* what;
        Slot slot;
        const char* fileName;
        qint64 limit;
        HttpClient::OverLimit overLimit;
        int runs = 1;
    };
    const Case cases[] = {
        {"the header's slot", Slot::Header, "large", 8 << 20, HttpClient::OverLimit::Fail},
        {"the header's slot, refused", Slot::Header, "missing", 8 << 20, HttpClient::OverLimit::Fail},
        {"the progress slot", Slot::Progress, "large", 8 << 20, HttpClient::OverLimit::Fail},
        {"the progress slot at the cap", Slot::Progress, "large", 10, HttpClient::OverLimit::KeepStart},
        {"the finish's slot", Slot::Finished, "large", 8 << 20, HttpClient::OverLimit::Fail},
        {"a second request's header slot, inside the first's progress slot", Slot::SecondRequestsHeader, "large",
            8 << 20, HttpClient::OverLimit::Fail, 5},
    };
    for (LocalHttpServer* answering : {&server, &tls}) {
        if (answering == &tls && !QSslSocket::supportsSsl())
            continue;
        for (const Case& c : cases) {
            for (int run = 0; run < c.runs; ++run) {
                SCOPED_TRACE(testing::Message() << c.what << " of " << answering->base().toStdString() << ", run " << run);
                body.buffer().clear();
                body.seek(0);
                auto* client = new HttpClient(nullptr);
                const QPointer<HttpClient> alive(client);
                bool inSlot = false;
                bool connectionGoneInSlot = false;
                const auto deleteClient = [client, &inSlot] {
                    inSlot = true;
                    delete client;
                    inSlot = false;
                };
                const auto watch = [&](QTcpSocket* connection) {
                    QObject::connect(connection, &QObject::destroyed,
                        [&] { connectionGoneInSlot = connectionGoneInSlot || inSlot; });
                };
                QPointer<QTcpSocket> secondConnection;
                switch (c.slot) {
                case Slot::Header:
                    QObject::connect(client, &HttpClient::responseHeaderReceived, deleteClient);
                    break;
                case Slot::Progress:
                    QObject::connect(client, &HttpClient::dataReadProgress, deleteClient);
                    break;
                case Slot::Finished:
                    QObject::connect(client, &HttpClient::requestFinished, deleteClient);
                    break;
                case Slot::SecondRequestsHeader:
                    QObject::connect(client, &HttpClient::dataReadProgress, [&, client] {
                        if (secondConnection)
                            return;
                        client->get(QUrl(answering->base() + c.fileName), &body, c.limit, c.overLimit);
                        secondConnection = client->findChildren<QTcpSocket*>().constLast();
                        watch(secondConnection);
                        QEventLoop modalBox;
                        QObject::connect(client, &QObject::destroyed, &modalBox, &QEventLoop::quit);
                        QTimer::singleShot(testsupport::kStateWaitMs, &modalBox, &QEventLoop::quit);
                        modalBox.exec();
                    });
                    QObject::connect(client, &HttpClient::responseHeaderReceived, [&, deleteClient] {
                        if (secondConnection)
                            deleteClient();
                    });
                    break;
                }
                client->get(QUrl(answering->base() + c.fileName), &body, c.limit, c.overLimit);
                const QPointer<QTcpSocket> connection = client->findChild<QTcpSocket*>();
                ASSERT_FALSE(connection.isNull());
                watch(connection);
                EXPECT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull(); }, testsupport::kStateWaitMs));
                EXPECT_TRUE(QTest::qWaitFor([&connection] { return connection.isNull(); }, testsupport::kStateWaitMs));
                EXPECT_TRUE(QTest::qWaitFor([&secondConnection] { return secondConnection.isNull(); },
                    testsupport::kStateWaitMs));
                EXPECT_FALSE(connectionGoneInSlot);
                const quint16 port = quint16(QUrl(answering->base()).port());
                EXPECT_TRUE(QTest::qWaitFor([port] { return devsupport::socketsConnectedTo(port) == 0; },
                    testsupport::kStateWaitMs));
                // Whatever the deleted client left for the event loop runs now.
                QTest::qWait(200);
            }
        }
    }
}

// Over https only a server whose certificate the trusted authority signed
// for the address asked for is spoken to; any other is refused in the
// handshake, before a byte of the request is sent.
TEST_F(HttpClientTest, HttpsSpeaksOnlyToAServerItsAuthorityVouchesFor)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TestCertificates certificates;
    ASSERT_TRUE(certificates.ready()) << "openssl could not make the authority";
    const platform::StandIn trusted(updatehooks::certificateAuthorities, [&certificates] {
        return QList<QSslCertificate> {certificates.authority()};
    });
    using SignedBy = TestCertificates::SignedBy;
    struct Case {
        const char* what;
        ServerCertificate presented;
        bool spokenTo;
    };
    const Case cases[] = {
        {"a certificate that signed itself", certificates.serverFor("IP:127.0.0.1", SignedBy::Itself), false},
        {"a certificate for another host", certificates.serverFor("DNS:updates.invalid", SignedBy::Authority), false},
        {"a certificate for this host", certificates.serverFor("IP:127.0.0.1", SignedBy::Authority), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.presented.certificate.isNull()) << "openssl could not make the certificate";
        LocalHttpServer tls(tlsListener(c.presented));
        Reply reply;
        reply.body = "4.5.0.1\n";
        tls.answer("version", reply);
        body.buffer().clear();
        body.seek(0);
        HttpClient client(nullptr);
        QSignalSpy finished(&client, &HttpClient::requestFinished);
        client.get(QUrl(tls.base() + "version"), &body, 1 << 20, HttpClient::OverLimit::Fail);
        ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
        EXPECT_EQ(finished.first().at(1).toBool(), !c.spokenTo);
        EXPECT_EQ(client.failure(), c.spokenTo ? HttpClient::Failure::None : HttpClient::Failure::Other);
        EXPECT_EQ(tls.requested().size(), c.spokenTo ? 1 : 0);
        EXPECT_EQ(body.data(), c.spokenTo ? reply.body : QByteArray());
    }
}

// A header that never ends fails at its size bound or its time limit,
// whichever it meets, and the client lets go of the connection at once: the
// server sees the close, and the process holds no socket of it.
TEST_F(HttpClientTest, AnEndlessHeaderFailsAndItsConnectionIsClosed)
{
    const platform::StandIn headerLimit(updatehooks::replyHeaderTimeLimit, [] { return std::chrono::seconds(2); });
    using Endless = devsupport::EndlessReplyServer::Endless;
    struct Case {
        Endless what;
        HttpClient::Failure failure;
        QString told;
    };
    const Case cases[] = {
        {Endless::HeaderLine, HttpClient::Failure::BadReply, "the server's reply header is too large"},
        {Endless::HeaderLines, HttpClient::Failure::BadReply, "the server's reply header is too large"},
        {Endless::SlowHeader, HttpClient::Failure::HeaderTimedOut, "the server's reply header took more than 2 seconds"},
    };
    for (const auto& [what, failed, told] : cases) {
        SCOPED_TRACE(told.toStdString() + " " + std::to_string(int(what)));
        devsupport::EndlessReplyServer endless(what);
        ASSERT_TRUE(endless.listening());
        HttpClient client(nullptr);
        QSignalSpy finished(&client, &HttpClient::requestFinished);
        client.get(QUrl(endless.base() + "header"), &body, 1 << 20, HttpClient::OverLimit::Fail);
        ASSERT_TRUE(finished.wait(testsupport::kStateWaitMs));
        EXPECT_TRUE(finished.first().at(1).toBool());
        EXPECT_EQ(client.failure(), failed);
        EXPECT_EQ(client.reason(), told);
        expectClosedByClient(endless);
        EXPECT_LT(endless.headerBytesSent(), qint64(64) << 20);
    }
}

} // namespace
