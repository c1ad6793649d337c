// A local HTTP server on a thread of its own that answers every request with
// a 200 reply whose body is chunked, sent as fast as the client takes it:
// endless, or a given size. It keeps pace with the network, not with the
// client's event loop, as a real server does. A file given a fixed body is
// answered with that body and its length instead.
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

class ChunkedBodyServer {
public:
    static constexpr qint64 kEndless = -1;
    static constexpr int kChunkSize = 64 * 1024;

    // bodySize: the body's bytes before the final chunk, or kEndless.
    explicit ChunkedBodyServer(qint64 bodySize = kEndless)
        : bodySize(bodySize)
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
    ~ChunkedBodyServer()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }
    ChunkedBodyServer(const ChunkedBodyServer&) = delete;
    ChunkedBodyServer& operator=(const ChunkedBodyServer&) = delete;

    // The file named fileName is answered with body, stating its length.
    void answerWith(const QByteArray& fileName, const QByteArray& body)
    {
        const std::lock_guard<std::mutex> guard(fixedLock);
        fixed[fileName] = body;
    }
    bool listening() const { return listeningPort != 0; }
    // The address of a file on this server, for any name.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(listeningPort); }
    // Body bytes handed to the network so far, over all requests.
    qint64 bodyBytesSent() const { return sent; }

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
            if (n <= 0)
                return false;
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

    const qint64 bodySize;
    int listener = -1;
    quint16 listeningPort = 0;
    std::atomic<bool> stopping {false};
    std::atomic<qint64> sent {0};
    std::mutex fixedLock;
    QMap<QByteArray, QByteArray> fixed;
    std::thread worker;
};

} // namespace devsupport
