// The update's HTTP client against a local server: when a request counts as
// stalled, and when a body counts as whole.
#include "tests/update/UpdateTestSupport.h"
#include "update/HttpClient.h"

#include <QBuffer>
#include <QSignalSpy>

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

// A reply that states its length and then ends early in a way the network
// layer takes for a normal end: its chunked body (which decides where a body
// ends) is shorter than its stated length.
TEST_F(HttpClientTest, ABodyShorterThanItsStatedLengthFailsEvenOnANormalEnd)
{
    Reply cut;
    cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
              "64\r\n" + QByteArray(100, 'i') + "\r\n0\r\n\r\n";
    server.answer("cut", cut);
    EXPECT_TRUE(fetchFails("cut"));
    EXPECT_EQ(failure, HttpClient::Failure::Cut);
}

} // namespace

namespace {

// A chunked body whose connection closes between two chunks, before the
// final zero-length chunk: whether Qt notices depends on how much of the
// body it holds back when the close comes, so each case runs many times.
// Held to its small read buffer, Qt at times never ends such a reply: it
// then fails at the idle limit. It is never taken for a whole body.
TEST_F(HttpClientTest, AChunkedBodyWithoutItsFinalChunkIsNeverWhole)
{
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::seconds(5); });
    Reply chunked;
    chunked.body = QByteArray(16 * 64 * 1024, 'c');
    chunked.chunkSize = 64 * 1024;
    struct Case {
        const char* what;
        bool finalChunk;
        QList<HttpClient::Failure> failures;
    };
    const Case cases[] = {
        {"without its final chunk", false, {HttpClient::Failure::Cut, HttpClient::Failure::TimedOut}},
        {"with its final chunk", true, {HttpClient::Failure::None}},
    };
    for (const Case& c : cases) {
        chunked.finalChunk = c.finalChunk;
        server.answer("chunked", chunked);
        for (int run = 0; run < 40; ++run) {
            SCOPED_TRACE(testing::Message() << c.what << ", run " << run);
            body.buffer().clear();
            body.seek(0);
            EXPECT_EQ(fetchFails("chunked"), !c.finalChunk);
            EXPECT_TRUE(c.failures.contains(failure)) << int(failure);
            if (c.finalChunk) {
                EXPECT_EQ(body.data(), chunked.body);
            }
        }
    }
}

// The same while the header slot holds a message box open: the server sends
// the whole body and closes while the reply's buffer is full and nothing of
// it is taken.
TEST_F(HttpClientTest, AChunkedBodyCutWhileItsBufferIsFullIsNeverWhole)
{
    const platform::StandIn idleLimit(updatehooks::downloadIdleLimit, [] { return std::chrono::seconds(1); });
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
            if (finalChunk) {
                EXPECT_EQ(client.failure(), HttpClient::Failure::None);
                EXPECT_EQ(body.data(), chunked.body);
            } else {
                EXPECT_NE(client.failure(), HttpClient::Failure::None);
                EXPECT_TRUE(finished.first().at(1).toBool());
            }
        }
    }
}

} // namespace
