// A one-request-at-a-time HTTP(S) client for the update dialogs.
//
// It speaks HTTP/1.1 over a socket of its own rather than through Qt's
// network access manager, whose thread reads a reply's header a byte at a
// time into memory without bound, cannot be stopped while a server keeps
// the header coming, and sends a request again after some unexpected closes.
#include "update/HttpClient.h"

#include "platform/FailureReason.h"
#include "update/UpdateHooks.h"

#include <QIODevice>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>


namespace {

// What the connection may hold before it is read, and the most taken from
// it at once: the reply goes on to the reader and the device in pieces of at
// most this size, so memory stays small whatever a server sends.
constexpr qint64 kReadBufferSize = 256 * 1024;

QByteArray requestFor(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray host = url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    // The body as it is stored: the limits count what lands on disk, and a
    // small compressed reply cannot unpack into far more than they allow.
    return "GET " + target + " HTTP/1.1\r\nHost: " + host
        + "\r\nAccept-Encoding: identity\r\nConnection: close\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
}

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
{
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, [this] { end(Failure::IdleTimedOut); });
    headerTimer.setSingleShot(true);
    connect(&headerTimer, &QTimer::timeout, this, [this] {
        end(Failure::HeaderTimedOut,
            tr("the server's reply header took more than %1 seconds")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(updatehooks::replyHeaderTimeLimit()).count()));
    });
}

HttpClient::~HttpClient()
{
    // Deleted by a caller's slot inside sockets' own signals: each of those
    // sockets is closed, but must outlive its signal; the frame of
    // readFromSocketSignal that holds it lets it go.
    for (QTcpSocket* signalling : signallingSockets) {
        signalling->disconnect(this);
        signalling->abort();
        signalling->setParent(nullptr);
    }
}

int HttpClient::get(const QUrl& url, QIODevice* target, qint64 maxBytes, OverLimit whenOver)
{
    closeConnection();
    reader = HttpReplyReader();
    device = target;
    limit = maxBytes;
    overLimit = whenOver;
    written = 0;
    failed = Failure::None;
    otherReason.clear();
    request = Request::Running;
    const int id = ++lastId;
    headerTimer.stop();
    headerTimer.setInterval(updatehooks::replyHeaderTimeLimit());
    idleTimer.setInterval(updatehooks::downloadIdleLimit());
    idleTimer.start();

    const QString scheme = url.scheme().toLower();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty()) {
        end(Failure::Other, tr("the protocol \"%1\" is unknown").arg(url.scheme()));
        return id;
    }
    socket = scheme == "https" ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setReadBufferSize(kReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &HttpClient::readFromSocketSignal);
    connect(socket, &QTcpSocket::disconnected, this, &HttpClient::readFromSocketSignal);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpClient::connectionFailed);
    const quint16 port = quint16(url.port(scheme == "https" ? 443 : 80));
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        if (const QList<QSslCertificate> authorities = updatehooks::certificateAuthorities(); !authorities.isEmpty()) {
            QSslConfiguration trusting = tls->sslConfiguration();
            trusting.setCaCertificates(authorities);
            tls->setSslConfiguration(trusting);
        }
        tls->connectToHostEncrypted(url.host(QUrl::FullyEncoded), port);
    } else {
        socket->connectToHost(url.host(QUrl::FullyEncoded), port);
    }
    // Held by the socket until the connection (and its handshake) is made.
    socket->write(requestFor(url));
    return id;
}

bool HttpClient::accepts(int statusCode)
{
    return statusCode == 200;
}

bool HttpClient::isRunning() const
{
    return request != Request::None;
}

void HttpClient::abort()
{
    end(Failure::Aborted);
}

void HttpClient::end(Failure why, const QString& reason)
{
    if (request != Request::Running)
        return;
    request = Request::Ending;
    failed = why;
    otherReason = reason;
    idleTimer.stop();
    headerTimer.stop();
    closeConnection();
    // Finished from the event loop: never inside a caller's own call, nor
    // inside the header slot that may have ended it.
    const int id = lastId;
    QMetaObject::invokeMethod(this, [this, id] { finish(id); }, Qt::QueuedConnection);
}

void HttpClient::finish(int id)
{
    // Put off while the header slot runs: it is asked for again once the
    // slot has returned (reportHeader).
    if (id != lastId || request != Request::Ending || inHeaderSlot)
        return;
    request = Request::None;
    device = nullptr;
    emit requestFinished(id, failed != Failure::None);
}

void HttpClient::closeConnection()
{
    if (!socket)
        return;
    QTcpSocket* closing = socket;
    socket = nullptr;
    closing->disconnect(this);
    closing->abort();
    // The header and progress slots run inside the socket's own signal, and
    // a nested event loop there may carry out deferred deletions: a socket
    // whose signal is being handled goes once that signal is left.
    if (std::find(signallingSockets.begin(), signallingSockets.end(), closing) == signallingSockets.end())
        closing->deleteLater();
}

void HttpClient::connectionFailed()
{
    if (!socket)
        return;
    // Qt reports a reset, and a TLS connection cut without its closure
    // alert, as this same close: the reader judges it, and takes no body
    // that has not come to the end its header stated.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
        readFromSocketSignal();
        return;
    }
    end(Failure::Other, platform::reasonInOneVoice(socket->errorString()));
}

void HttpClient::readFromSocketSignal()
{
    if (!socket)
        return;
    // Each frame holds its socket; the outermost frame of a socket lets it
    // go, as a signal of it nested in another (a close inside a slot's
    // event loop) returns first.
    QTcpSocket* const signalling = socket;
    const bool heldFurtherOut
        = std::find(signallingSockets.begin(), signallingSockets.end(), signalling) != signallingSockets.end();
    const QPointer<HttpClient> alive(this);
    signallingSockets.push_back(signalling);
    readAvailable();
    if (!alive) {
        // A slot deleted this client, which left the socket behind, closed
        // and without a parent: it goes now that its signal is over.
        if (!heldFurtherOut)
            signalling->deleteLater();
        return;
    }
    signallingSockets.pop_back();
    // Closed meanwhile: its deletion was left to now.
    if (!heldFurtherOut && signalling != socket)
        signalling->deleteLater();
}

void HttpClient::readAvailable()
{
    // Every slot of a caller may delete this client: nothing of it is
    // touched after a signal that finds it gone.
    const QPointer<HttpClient> alive(this);
    while (socket && request == Request::Running && !inHeaderSlot && socket->bytesAvailable() > 0) {
        const QByteArray piece = socket->read(kReadBufferSize);
        if (piece.isEmpty())
            break;
        // Every byte is a sign of life, the header's too; a header that
        // never ends is bounded by its size and by its own time limit.
        idleTimer.start();
        if (!reader.headerComplete() && !headerTimer.isActive())
            headerTimer.start();
        const bool headerBefore = reader.headerComplete();
        QByteArray body;
        reader.take(piece, body);
        if (!headerBefore && reader.headerComplete()) {
            headerTimer.stop();
            if (!reportHeader())
                return;
        }
        writeBody(body);
        if (!alive)
            return;
        if (reader.stage() == HttpReplyReader::Stage::Complete || reader.stage() == HttpReplyReader::Stage::Broken) {
            replyEnded();
            return;
        }
    }
    // Everything before the close has been read: the reply ends here.
    if (socket && request == Request::Running && !inHeaderSlot && socket->state() == QAbstractSocket::UnconnectedState) {
        reader.connectionClosed();
        replyEnded();
    }
}

bool HttpClient::reportHeader()
{
    const int status = reader.statusCode();
    const int id = lastId;
    // No refused reply can pass for a download, whatever its caller does:
    // it fails before it is reported, its connection closed while the slot
    // (a message box, perhaps) runs.
    if (!accepts(status))
        end(Failure::Refused, QString::number(status) + QLatin1Char(' ') + QString::fromLatin1(reader.reasonPhrase()));
    const QPointer<HttpClient> alive(this);
    // A message box the slot may hold open is no silence of the server.
    idleTimer.stop();
    inHeaderSlot = true;
    emit responseHeaderReceived(status, QString::fromLatin1(reader.reasonPhrase()));
    if (!alive)
        return false;
    inHeaderSlot = false;
    if (id != lastId)
        return false;
    // Ended before or during the slot: its finish may have been put off, so
    // it is asked for again; the one of the two that comes second finds the
    // request finished and does nothing.
    if (request != Request::Running) {
        QMetaObject::invokeMethod(this, [this, id] { finish(id); }, Qt::QueuedConnection);
        return false;
    }
    idleTimer.start();
    // A stated length past the limit fails before any of the body is stored.
    if (overLimit == OverLimit::Fail && reader.statedLength() > limit) {
        end(Failure::TooLarge);
        return false;
    }
    return true;
}

void HttpClient::writeBody(const QByteArray& chunk)
{
    if (chunk.isEmpty() || request != Request::Running || !device)
        return;
    const qint64 room = limit - written;
    if (chunk.size() > room && overLimit == OverLimit::Fail) {
        end(Failure::TooLarge);
        return;
    }
    const qint64 size = qMin(qint64(chunk.size()), room);
    // A short write is retried: it ends either whole or with the device's
    // error set (a full disk writes what fits, then fails).
    qint64 stored = 0;
    while (stored < size) {
        const qint64 n = device->write(chunk.constData() + stored, size - stored);
        if (n <= 0)
            break;
        stored += n;
    }
    if (stored != size) {
        // A body that cannot be stored whole is a failed download. A
        // download's file words its failure as the program does.
        end(Failure::Other, device->errorString());
        return;
    }
    written += size;
    if (size < chunk.size()) {
        // The rest is never read: what counts is in the first limit bytes,
        // and the request counts as complete.
        end(Failure::None);
    }
    // The progress is what is stored, after each write. Its slot may delete
    // this client: nothing follows it.
    if (size > 0)
        emit dataReadProgress(written, qMax(reader.statedLength(), qint64(0)));
}

void HttpClient::replyEnded()
{
    if (request != Request::Running)
        return;
    // A complete reply's body is whole: the reader ends a stated length
    // only at its last byte, and refuses chunks beside a length.
    if (reader.stage() == HttpReplyReader::Stage::Complete) {
        end(Failure::None);
        return;
    }
    switch (reader.fault()) {
    case HttpReplyReader::Fault::HeaderTooLarge:
        end(Failure::BadReply, tr("the server's reply header is too large"));
        return;
    case HttpReplyReader::Fault::NotHttp:
        end(Failure::BadReply, tr("the server's reply is not valid HTTP"));
        return;
    case HttpReplyReader::Fault::EndUnstated:
        end(Failure::BadReply, tr("the server's reply does not say where it ends"));
        return;
    case HttpReplyReader::Fault::Cut:
    case HttpReplyReader::Fault::None:
        end(Failure::Cut);
        return;
    }
}
