// A one-request-at-a-time HTTP(S) client for the update dialogs.
#include "update/HttpClient.h"

#include "update/UpdateHooks.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// What the reply may hold in memory before it stops reading from the
// network: the body goes on to the device in pieces of at most this size,
// so memory stays small whatever a server sends, endless or fast, chunked
// or not. The price: when a chunked body's connection closes between chunks
// while Qt holds part of it back, Qt at times never ends the reply. Such a
// body then fails at the idle limit instead of at once as cut; it is never
// taken for a whole one.
constexpr qint64 kReadBufferSize = 256 * 1024;

} // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
    idleTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, [this] { stop(Failure::TimedOut); });
}

int HttpClient::get(const QUrl& url, QIODevice* target, qint64 maxBytes, OverLimit whenOver)
{
    if (reply) {
        QNetworkReply* old = reply;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    device = target;
    limit = maxBytes;
    overLimit = whenOver;
    written = 0;
    failed = Failure::None;
    otherReason.clear();
    headerReported = false;
    bodyWanted = false;
    aborted = false;
    writeFailed = false;
    keptStart = false;
    finishPending = false;
    const int id = ++lastId;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The body as it is stored: the limits count what lands on disk, and a
    // small compressed reply cannot unpack into far more than they allow.
    request.setRawHeader("Accept-Encoding", "identity");
    reply = manager->get(request);
    // Limited from the first byte: set any later, Qt has already queued up
    // as much of a fast body as the network carried meanwhile.
    reply->setReadBufferSize(kReadBufferSize);
    // Every sign of life from the server puts off the idle limit.
    idleTimer.setInterval(updatehooks::downloadIdleLimit());
    idleTimer.start();
    const auto alive = [this] {
        if (!aborted)
            idleTimer.start();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, alive);
    connect(reply, &QNetworkReply::readyRead, this, alive);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpClient::readHeader);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::writeBody);
    connect(reply, &QNetworkReply::finished, this, &HttpClient::finish);
    return id;
}

bool HttpClient::accepts(int statusCode)
{
    return statusCode == 200;
}

bool HttpClient::isRunning() const
{
    return !reply.isNull();
}

void HttpClient::abort()
{
    // The request counts as failed from here on. The reply itself is ended
    // from the event loop: ended inside its own header signal, a reply with
    // an error status would report its error twice.
    aborted = true;
    if (failed == Failure::None)
        failed = Failure::Aborted;
    idleTimer.stop();
    if (reply)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HttpClient::stop(Failure why)
{
    if (!reply || aborted)
        return;
    failed = why;
    abort();
}

void HttpClient::readHeader()
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (headerReported || !status.isValid())
        return;
    headerReported = true;
    bodyWanted = accepts(status.toInt());
    const QPointer<HttpClient> alive(this);
    // A message box the slot may hold open is no silence of the server.
    idleTimer.stop();
    inHeaderSlot = true;
    emit responseHeaderReceived(status.toInt(),
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (!alive)
        return;
    inHeaderSlot = false;
    if (!aborted)
        idleTimer.start();
    // A stated length past the limit fails before any of the body is read.
    const QVariant length = reply ? reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    if (overLimit == OverLimit::Fail && length.isValid() && length.toLongLong() > limit)
        stop(Failure::TooLarge);
    if (finishPending)
        finish();
}

void HttpClient::writeBody()
{
    // A refused reply's body (an error page, perhaps endless), and what
    // comes after a body was capped, refused or failed, is never stored nor
    // read: it waits in the reply's small buffer until the request is ended.
    if (!reply || !reply->isOpen() || !bodyWanted || aborted || writeFailed || keptStart || !device)
        return;
    const QByteArray chunk = reply->readAll();
    const qint64 room = limit - written;
    if (chunk.size() > room && overLimit == OverLimit::Fail) {
        stop(Failure::TooLarge);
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
        // A body that cannot be stored whole is a failed download.
        writeFailed = true;
        failed = Failure::Other;
        otherReason = device->errorString();
        reply->abort();
        return;
    }
    written += size;
    // The progress is what is stored: Qt's own progress signal drops the
    // reports that come close together, and the last one may lag far behind.
    if (size > 0) {
        const QVariant stated = reply->header(QNetworkRequest::ContentLengthHeader);
        emit dataReadProgress(written, stated.isValid() ? stated.toLongLong() : 0);
    }
    if (size < chunk.size()) {
        // The rest is never read: what counts is in the first limit bytes.
        keptStart = true;
        idleTimer.stop();
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

void HttpClient::finish()
{
    if (!reply)
        return;
    if (inHeaderSlot) {
        finishPending = true;
        return;
    }
    idleTimer.stop();
    writeBody();
    QNetworkReply* done = reply;
    // A body that stops short of its stated length was cut, even where the
    // network layer reports the closed connection as a normal end.
    const QVariant stated = done->header(QNetworkRequest::ContentLengthHeader);
    const bool cutShort = !keptStart && device && stated.isValid() && written < stated.toLongLong();
    reply = nullptr;
    device = nullptr;
    done->disconnect(this);
    done->deleteLater();
    const bool networkFailed = !keptStart && done->error() != QNetworkReply::NoError;
    const bool error = aborted || writeFailed || cutShort || networkFailed;
    if (error && failed == Failure::None) {
        if (cutShort || done->error() == QNetworkReply::RemoteHostClosedError) {
            failed = Failure::Cut;
        } else {
            failed = Failure::Other;
            otherReason = done->errorString();
        }
    }
    emit requestFinished(lastId, error);
}
