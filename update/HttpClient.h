// A one-request-at-a-time HTTP(S) client for the update dialogs: the body of
// a GET streams into a device, and the exchange is reported the way the
// dialogs' slots expect it (header, progress, finish with an error flag).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

class HttpClient : public QObject {
    Q_OBJECT
public:
    // What a body longer than the request's limit does.
    enum class OverLimit {
        Fail,      // the request fails; failure() says TooLarge
        KeepStart, // the first limit bytes are kept and the request ends there, as a whole body would
    };
    // Why the last request failed.
    enum class Failure {
        None,
        TooLarge,  // the body (or the length its reply stated) passed the limit
        TimedOut,  // nothing arrived for the idle limit (updatehooks::downloadIdleLimit)
        Aborted,   // abort() ended it
        Cut,       // the connection closed before the whole reply had come
        Other,     // the network, or the device, refused it: reason() says why
    };

    explicit HttpClient(QObject* parent);

    // Starts a GET of url and returns its identifier; the body is written
    // into device as it arrives, at most limit bytes of it. A request still
    // running is aborted first. Redirections are not followed: they reach the
    // header slot as they are.
    int get(const QUrl& url, QIODevice* device, qint64 limit, OverLimit overLimit);
    // Ends the running request; it then finishes with its error flag set.
    void abort();
    bool isRunning() const;
    // The one rule for which replies count: only their body is stored, and
    // every other status is a refusal the dialogs report.
    static bool accepts(int statusCode);
    Failure failure() const { return failed; }
    // The network's or the device's own words for a failure of kind Other.
    QString reason() const { return otherReason; }

signals:
    // The reply's status line, once per request.
    void responseHeaderReceived(int statusCode, const QString& reasonPhrase);
    // Bytes of the body stored so far, after each write, and the total the
    // reply states (0 when it states none).
    void dataReadProgress(qint64 done, qint64 total);
    // Every request finishes exactly once; error: it failed or was aborted.
    void requestFinished(int id, bool error);

private:
    void readHeader();
    void writeBody();
    void finish();
    // Ends the request from the event loop, for the given reason.
    void stop(Failure why);

    QNetworkAccessManager* manager;
    QPointer<QNetworkReply> reply;
    QPointer<QIODevice> device;
    QTimer idleTimer;
    int lastId = 0;
    qint64 limit = 0;
    qint64 written = 0;
    OverLimit overLimit = OverLimit::Fail;
    Failure failed = Failure::None;
    QString otherReason;
    bool headerReported = false;
    // The reply's status is accepted: only then is its body stored.
    bool bodyWanted = false;
    bool aborted = false;
    bool writeFailed = false;
    // The first limit bytes are in: the rest is not read, and the request
    // counts as complete.
    bool keptStart = false;
    // A finish that arrives while the header slot still runs (it may open a
    // modal message box) waits until that slot has returned.
    bool inHeaderSlot = false;
    bool finishPending = false;
};
