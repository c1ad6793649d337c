// A local HTTP server on a thread of its own that answers every request with
// a 200 reply that never ends, or is very large: its chunked body (endless,
// or a given size), or its header (one endless line, endless lines, or one
// line a byte at a time), sent as fast as the client takes it. It keeps pace
// with the network, not with the client's event loop, as a real server does,
// and tells when the client closed a connection it was still sending on. A
// file given a fixed body is answered with that body and its length instead.
#pragma once

#include <QByteArray>
#include <QString>

#include <QMap>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devsupport {

class EndlessReplyServer {
public:
    static constexpr qint64 kEndless = -1;
    static constexpr int kChunkSize = 64 * 1024;
    // What goes on and on.
    enum class Endless {
        ChunkedBody, // the body, in chunks of kChunkSize
        HeaderLine,  // "X-Big: aaa..." without its line's end
        HeaderLines, // "X-Hn: v" lines, the header's end never coming
        SlowHeader,  // one header line, a byte every 50 ms
    };

    // bodySize: a chunked body's bytes before the final chunk, or kEndless.
    explicit EndlessReplyServer(Endless what = Endless::ChunkedBody, qint64 bodySize = kEndless)
        : what(what)
        , bodySize(bodySize)
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        listeningPort = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~EndlessReplyServer()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }
    EndlessReplyServer(const EndlessReplyServer&) = delete;
    EndlessReplyServer& operator=(const EndlessReplyServer&) = delete;

    // The file named fileName is answered with body, stating its length.
    void answerWith(const QByteArray& fileName, const QByteArray& body)
    {
        const std::lock_guard<std::mutex> guard(fixedLock);
        fixed[fileName] = body;
    }
    bool listening() const { return listeningPort != 0; }
    quint16 port() const { return listeningPort; }
    // The address of a file on this server, for any name.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(listeningPort); }
    // Body bytes handed to the network so far, over all requests.
    qint64 bodyBytesSent() const { return sent; }
    // Header bytes handed to the network so far, over all requests.
    qint64 headerBytesSent() const { return headerSent; }
    // Connections the client closed while this server still had to send.
    int closedByClient() const { return clientClosed; }

private:
    // Waits up to a tenth of a second for fd to be ready; false once the
    // server is stopping.
    bool ready(int fd, short events) const
    {
        pollfd wanted {fd, events, 0};
        while (!stopping) {
            if (::poll(&wanted, 1, 100) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        while (ready(listener, POLLIN)) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
            ::close(client);
        }
    }

    bool sendAll(int client, const char* data, size_t size)
    {
        while (size > 0) {
            if (!ready(client, POLLOUT))
                return false;
            const ssize_t n = ::send(client, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
                    ++clientClosed;
                return false;
            }
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    void answer(int client)
    {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && ready(client, POLLIN)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, n);
        }
        const QByteArray path = request.split(' ').value(1);
        {
            const std::lock_guard<std::mutex> guard(fixedLock);
            const QByteArray fileName = path.mid(path.lastIndexOf('/') + 1);
            if (fixed.contains(fileName)) {
                const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(fixed[fileName].size())
                    + "\r\nConnection: close\r\n\r\n" + fixed[fileName];
                (void)sendAll(client, whole.constData(), size_t(whole.size()));
                return;
            }
        }
        if (what != Endless::ChunkedBody) {
            sendEndlessHeader(client);
            return;
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        if (!sendAll(client, head.constData(), size_t(head.size())))
            return;
        const QByteArray chunk = QByteArray::number(kChunkSize, 16) + "\r\n" + QByteArray(kChunkSize, 'x') + "\r\n";
        for (qint64 left = bodySize; bodySize == kEndless || left >= kChunkSize; left -= kChunkSize) {
            if (!sendAll(client, chunk.constData(), size_t(chunk.size())))
                return;
            sent += kChunkSize;
        }
        const char end[] = "0\r\n\r\n";
        (void)sendAll(client, end, std::strlen(end));
    }

    void sendEndlessHeader(int client)
    {
        const QByteArray start = what == Endless::HeaderLines ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 200 OK\r\nX-Big: ";
        if (!sendAll(client, start.constData(), size_t(start.size())))
            return;
        QByteArray piece;
        if (what == Endless::HeaderLine) {
            piece = QByteArray(kChunkSize, 'a');
        } else if (what == Endless::SlowHeader) {
            piece = "a";
        } else {
            while (piece.size() < kChunkSize)
                piece += "X-H" + QByteArray::number(piece.size()) + ": v\r\n";
        }
        while (!stopping && sendAll(client, piece.constData(), size_t(piece.size()))) {
            headerSent += piece.size();
            // The client sends nothing more: what it makes readable is its close.
            pollfd closing {client, POLLIN, 0};
            if (what == Endless::SlowHeader && ::poll(&closing, 1, 50) > 0) {
                ++clientClosed;
                break;
            }
        }
    }

    const Endless what;
    const qint64 bodySize;
    int listener = -1;
    quint16 listeningPort = 0;
    std::atomic<bool> stopping {false};
    std::atomic<qint64> sent {0};
    std::atomic<qint64> headerSent {0};
    std::atomic<int> clientClosed {0};
    std::mutex fixedLock;
    QMap<QByteArray, QByteArray> fixed;
    std::thread worker;
};

} // namespace devsupport
