// A one-request-at-a-time HTTP(S) client for the update dialogs.
#include "update/HttpClient.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{
}

int HttpClient::get(const QUrl& url, QIODevice* target)
{
    if (reply) {
        QNetworkReply* old = reply;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    device = target;
    headerReported = false;
    aborted = false;
    writeFailed = false;
    finishPending = false;
    const int id = ++lastId;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpClient::readHeader);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::writeBody);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        // A reply that states no length has a total of 0 to the end, also
        // when the last report knows how much has come.
        const bool stated = reply && reply->header(QNetworkRequest::ContentLengthHeader).isValid();
        emit dataReadProgress(done, stated && total > 0 ? total : 0);
    });
    connect(reply, &QNetworkReply::finished, this, &HttpClient::finish);
    return id;
}

void HttpClient::abort()
{
    // The request counts as failed from here on. The reply itself is ended
    // from the event loop: ended inside its own header signal, a reply with
    // an error status would report its error twice.
    aborted = true;
    if (reply)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void HttpClient::readHeader()
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (headerReported || !status.isValid())
        return;
    headerReported = true;
    const QPointer<HttpClient> alive(this);
    inHeaderSlot = true;
    emit responseHeaderReceived(status.toInt(),
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (!alive)
        return;
    inHeaderSlot = false;
    if (finishPending)
        finish();
}

void HttpClient::writeBody()
{
    if (!reply || !reply->isOpen())
        return;
    const QByteArray chunk = reply->readAll();
    if (aborted || writeFailed || !device)
        return;
    if (device->write(chunk) != chunk.size()) {
        // A body that cannot be stored whole is a failed download.
        writeFailed = true;
        reply->abort();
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
    writeBody();
    QNetworkReply* done = reply;
    reply = nullptr;
    device = nullptr;
    done->disconnect(this);
    done->deleteLater();
    const bool error = aborted || writeFailed || done->error() != QNetworkReply::NoError;
    emit requestFinished(lastId, error);
}
