// A one-request-at-a-time HTTP(S) client for the update dialogs: the body of
// a GET streams into a device, and the exchange is reported the way the
// dialogs' slots expect it (header, progress, finish with an error flag).
#pragma once

#include "update/HttpReplyReader.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <vector>

class QIODevice;
class QTcpSocket;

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
        TooLarge,       // the body (or the length its reply stated) passed the limit
        IdleTimedOut,   // nothing arrived for the idle limit (updatehooks::downloadIdleLimit)
        HeaderTimedOut, // the header was not whole within its time limit (updatehooks::replyHeaderTimeLimit): reason() says so
        Aborted,        // abort() ended it
        Refused,        // the reply's status is one accepts() refuses: reason() gives it
        Cut,            // the connection closed before the whole reply had come
        BadReply,       // the reply's header passed its size bound, breaks HTTP's rules, or states no end of its body: reason() says how
        Other,          // the network, or the device, refused it: reason() says why
    };

    explicit HttpClient(QObject* parent);
    // Any slot of a caller may delete the client, within any of its signals.
    ~HttpClient() override;

    // Starts a GET of url and returns its identifier; the body is written
    // into device as it arrives, at most limit bytes of it. A request still
    // running is dropped first: its connection is closed, and it does not
    // finish. Redirections are not followed: they reach the
    // header slot as they are. Each request has a connection of its own,
    // closed as soon as the request ends, whether whole, capped or failed:
    // nothing is read from it after that, and nothing is ever sent again.
    int get(const QUrl& url, QIODevice* device, qint64 limit, OverLimit overLimit);
    // Ends the running request and closes its connection at once; it then
    // finishes, from the event loop, with its error flag set.
    void abort();
    bool isRunning() const;
    // The one rule for which replies count: only their body is stored, and
    // every other status is a refusal the dialogs report.
    static bool accepts(int statusCode);
    Failure failure() const { return failed; }
    // The network's or the device's own words for a failure of kind Other,
    // the refused status, or how a reply broke the rules.
    QString reason() const { return otherReason; }

signals:
    // The reply's status line, once per request. A status accepts() refuses
    // has already failed the request (Refused) and closed its connection.
    void responseHeaderReceived(int statusCode, const QString& reasonPhrase);
    // Bytes of the body stored so far, after each write, and the total the
    // reply states (0 when it states none).
    void dataReadProgress(qint64 done, qint64 total);
    // Every request finishes once (but one dropped by the next get());
    // error: it failed, was refused or was aborted.
    void requestFinished(int id, bool error);

private:
    // The slot of the socket's signals: reads what the connection holds,
    // and keeps the socket alive until its signal is left.
    void readFromSocketSignal();
    // Takes what the connection holds through the reply reader, until the
    // reply ends, a slot holds the reading back, or nothing more is there.
    void readAvailable();
    void connectionFailed();
    // The header is in: reported, and the body's fate decided. False when
    // the request ended meanwhile.
    bool reportHeader();
    // Stores body bytes in the device, as far as the limit allows.
    void writeBody(const QByteArray& body);
    // The reply reader has come to the reply's end, whole or broken.
    void replyEnded();
    // Ends the request for the given reason, once: closes the connection and
    // finishes from the event loop.
    void end(Failure why, const QString& reason = QString());
    void finish(int id);
    void closeConnection();

    QPointer<QTcpSocket> socket;
    // The sockets whose signals are being handled, outermost first, open or
    // closed meanwhile: a slot's nested event loop may start another request
    // and run its socket's signal inside the first. None of them is deleted
    // before its own signal has returned.
    std::vector<QTcpSocket*> signallingSockets;
    HttpReplyReader reader;
    QPointer<QIODevice> device;
    QTimer idleTimer;
    // The header must be whole this soon after its first byte.
    QTimer headerTimer;
    int lastId = 0;
    qint64 limit = 0;
    qint64 written = 0;
    OverLimit overLimit = OverLimit::Fail;
    Failure failed = Failure::None;
    QString otherReason;
    // Where the last request stands.
    enum class Request {
        None,    // none has started, or the last one has finished
        Running, // its reply is being read
        Ending,  // its end is decided: nothing more is read, its finish is on its way
    };
    Request request = Request::None;
    // While the header slot runs (it may open a modal message box), the
    // connection is not read and the finish waits until it has returned.
    bool inHeaderSlot = false;
};
