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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("%12s %10s %12s %12s\n", "body MiB", "seconds", "MB/s", "peak +MiB");
    qint64 smallest = -1;
    qint64 largest = 0;
    for (const qint64 mebibytes : {16, 64, 256, 1024}) {
        const qint64 size = mebibytes << 20;
        devsupport::EndlessReplyServer server(devsupport::EndlessReplyServer::Endless::ChunkedBody, size);
        Discard body;
        HttpClient client(nullptr);
        bool finished = false;
        QObject::connect(&client, &HttpClient::requestFinished, &client, [&finished] { finished = true; });
        const qint64 idle = devsupport::residentBytes();
        QElapsedTimer clock;
        clock.start();
        client.get(QUrl(server.base() + "body"), &body, size, HttpClient::OverLimit::Fail);
        const qint64 peak = devsupport::peakResidentWhile([&finished] { return finished; }, 600000);
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 added = peak - idle;
        std::printf("%12lld %10.2f %12.1f %12.1f%s\n", static_cast<long long>(mebibytes), seconds,
            double(size) / 1e6 / seconds, double(added) / 1048576.0,
            client.failure() == HttpClient::Failure::None ? "" : "  (failed)");
        smallest = smallest < 0 ? added : qMin(smallest, added);
        largest = qMax(largest, added);
    }
    std::printf("\n%12s %10s %12s %12s\n", "header", "seconds", "sent KiB", "peak +MiB");
    bool headersFailed = true;
    using Endless = devsupport::EndlessReplyServer::Endless;
    const std::pair<Endless, const char*> headers[] = {{Endless::HeaderLine, "one line"}, {Endless::HeaderLines, "lines"}};
    for (const auto& [what, name] : headers) {
        devsupport::EndlessReplyServer server(what);
        Discard body;
        HttpClient client(nullptr);
        bool finished = false;
        QObject::connect(&client, &HttpClient::requestFinished, &client, [&finished] { finished = true; });
        const qint64 idle = devsupport::residentBytes();
        QElapsedTimer clock;
        clock.start();
        client.get(QUrl(server.base() + "header"), &body, qint64(1) << 30, HttpClient::OverLimit::Fail);
        const qint64 peak = devsupport::peakResidentWhile([&finished] { return finished; }, 120000);
        const qint64 added = peak - idle;
        const bool told = client.failure() == HttpClient::Failure::BadReply;
        std::printf("%12s %10.2f %12.1f %12.1f%s\n", name, clock.elapsed() / 1000.0,
            double(server.headerBytesSent()) / 1024.0, double(added) / 1048576.0,
            told ? "" : "  (not failed at the header's bound)");
        headersFailed = headersFailed && told;
        largest = qMax(largest, added);
    }
    const bool flat = largest < (64LL << 20);
    std::printf("\npeak added memory %s: at most %.1f MiB over every size and header (target: under 64 MiB, flat)\n",
        flat ? "met" : "NOT met", double(largest) / 1048576.0);
    std::printf("endless headers %s at the header's bound\n", headersFailed ? "failed" : "did NOT fail");
    return flat && headersFailed ? 0 : 1;
}
