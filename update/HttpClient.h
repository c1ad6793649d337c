// A one-request-at-a-time HTTP(S) client for the update dialogs: the body of
// a GET streams into a device, and the exchange is reported the way the
// dialogs' slots expect it (header, progress, finish with an error flag).
#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent);

    // Starts a GET of url and returns its identifier; the body is written
    // into device as it arrives. A request still running is aborted first.
    // Redirections are not followed: they reach the header slot as they are.
    int get(const QUrl& url, QIODevice* device);
    // Ends the running request; it then finishes with its error flag set.
    void abort();

signals:
    // The reply's status line, once per request.
    void responseHeaderReceived(int statusCode, const QString& reasonPhrase);
    // Bytes received so far and the total (0 when the reply states none).
    void dataReadProgress(qint64 done, qint64 total);
    // Every request finishes exactly once; error: it failed or was aborted.
    void requestFinished(int id, bool error);

private:
    void readHeader();
    void writeBody();
    void finish();

    QNetworkAccessManager* manager;
    QPointer<QNetworkReply> reply;
    QPointer<QIODevice> device;
    int lastId = 0;
    bool headerReported = false;
    bool aborted = false;
    bool writeFailed = false;
    // A finish that arrives while the header slot still runs (it may open a
    // modal message box) waits until that slot has returned.
    bool inHeaderSlot = false;
    bool finishPending = false;
};
