// The update client's peak resident memory against the size of a chunked
// body sent as fast as loopback carries it: the peak must stay flat, not
// grow with the body. Then the same against a reply header that never ends:
// the request must fail at the header's bound, in the same memory.
#include "devsupport/EndlessReplyServer.h"
#include "devsupport/ResidentMemory.h"
#include "update/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QUrl>

#include <cstdio>

namespace {

// Takes every byte and keeps none: what is measured is the client alone.
class Discard : public QIODevice {
public:
    Discard() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

struct Fetch {
    double seconds = 0;
    qint64 addedMemory = 0;
    HttpClient::Failure failure = HttpClient::Failure::None;
};

// Fetches one file from server into a device that keeps nothing, at most
// limit bytes of it: how long it took, the peak resident memory it added
// and how it ended.
Fetch fetch(const devsupport::EndlessReplyServer& server, qint64 limit)
{
    Discard body;
    HttpClient client(nullptr);
    bool finished = false;
    QObject::connect(&client, &HttpClient::requestFinished, &client, [&finished] { finished = true; });
    const qint64 idle = devsupport::residentBytes();
    QElapsedTimer clock;
    clock.start();
    client.get(QUrl(server.base() + "file"), &body, limit, HttpClient::OverLimit::Fail);
    const qint64 peak = devsupport::peakResidentWhile([&finished] { return finished; }, 600000);
    return {clock.elapsed() / 1000.0, peak - idle, client.failure()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%12s %10s %12s %12s\n", "body MiB", "seconds", "MB/s", "peak +MiB");
    qint64 largest = 0;
    for (const qint64 mebibytes : {16, 64, 256, 1024}) {
        const qint64 size = mebibytes << 20;
        const devsupport::EndlessReplyServer server(devsupport::EndlessReplyServer::Endless::ChunkedBody, size);
        const Fetch body = fetch(server, size);
        std::printf("%12lld %10.2f %12.1f %12.1f%s\n", static_cast<long long>(mebibytes), body.seconds,
            double(size) / 1e6 / body.seconds, double(body.addedMemory) / 1048576.0,
            body.failure == HttpClient::Failure::None ? "" : "  (failed)");
        largest = qMax(largest, body.addedMemory);
    }
    std::printf("\n%12s %10s %12s %12s\n", "header", "seconds", "sent KiB", "peak +MiB");
    bool headersFailed = true;
    using Endless = devsupport::EndlessReplyServer::Endless;
    const std::pair<Endless, const char*> headers[] = {{Endless::HeaderLine, "one line"}, {Endless::HeaderLines, "lines"}};
    for (const auto& [what, name] : headers) {
        const devsupport::EndlessReplyServer server(what);
        const Fetch header = fetch(server, qint64(1) << 30);
        const bool told = header.failure == HttpClient::Failure::BadReply;
        std::printf("%12s %10.2f %12.1f %12.1f%s\n", name, header.seconds, double(server.headerBytesSent()) / 1024.0,
            double(header.addedMemory) / 1048576.0, told ? "" : "  (not failed at the header's bound)");
        headersFailed = headersFailed && told;
        largest = qMax(largest, header.addedMemory);
    }
    const bool flat = largest < (64LL << 20);
    std::printf("\npeak added memory %s: at most %.1f MiB over every size and header (target: under 64 MiB, flat)\n",
        flat ? "met" : "NOT met", double(largest) / 1048576.0);
    std::printf("endless headers %s at the header's bound\n", headersFailed ? "failed" : "did NOT fail");
    return flat && headersFailed ? 0 : 1;
}
