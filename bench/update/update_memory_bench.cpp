// The update client's peak resident memory against the size of a chunked
// body sent as fast as loopback carries it: the peak must stay flat, not
// grow with the body.
#include "devsupport/ChunkedBodyServer.h"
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
        devsupport::ChunkedBodyServer server(size);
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
    const bool flat = largest < (64LL << 20);
    std::printf("\npeak added memory %s: at most %.1f MiB over every size (target: under 64 MiB, flat)\n",
        flat ? "met" : "NOT met", double(largest) / 1048576.0);
    return flat ? 0 : 1;
}
