// Test helpers for the online update: a small HTTP server on 127.0.0.1, the
// product settings written into a private XDG folder, Ed25519 keys made with
// the openssl tool, and the stand-in that answers message boxes.
#pragma once

#include "tests/update/MessageBoxAnswer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XdgConfigFolders.h"
#include "update/UpdateGlobals.h"
#include "update/UpdateHooks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMap>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include <sys/socket.h>

namespace updatetest {

// How the server ends a raw reply's connection once its bytes are out.
enum class Ending {
    Close,  // an orderly close: over TLS its closure alert first, then the TCP close
    Reset,  // after a pause, a reset (SO_LINGER 0) instead of a close
    CutTls, // after a pause, the TCP close alone, without TLS's closure alert
};

// What the server answers for one path.
struct Reply {
    int status = 200;           // 0: nothing is ever answered, the connection stays open; -1: it is closed unanswered
    QByteArray reason = "OK";
    QByteArray body;
    bool statesLength = true;   // false: no Content-Length, the end of the body closes the connection
    qint64 cutAfter = -1;       // >= 0: the connection closes after this many body bytes
    bool holdOpen = false;      // after what it sent (cut or dripped), the connection stays open and silent
    qint64 pauseAfter = -1;     // >= 0: this many body bytes, then the rest once resume() is called
    qint64 generated = 0;       // > 0: the body is this many bytes of 'x', sent as the client takes them
    int dripMs = 0;             // > 0: the body (up to cutAfter) goes out in ten pieces, one every dripMs milliseconds
    QByteArray raw {};          // not empty: sent as the whole response, head and body as they are
    QByteArray gzipped = {};    // not empty: sent instead, as "Content-Encoding: gzip", to a client that accepts gzip
    int chunkSize = 0;          // > 0: the body goes out as "Transfer-Encoding: chunked", in chunks of this size
    bool finalChunk = true;     // false: the zero-length chunk that ends a chunked body never comes, the connection closes
    Ending ending = Ending::Close;  // how a raw reply's connection ends
};

// HTTP/1.1 on 127.0.0.1 only, one request per connection. Unknown paths get
// 404 Not Found. Given a QSslServer it speaks https.
class LocalHttpServer {
public:
    explicit LocalHttpServer(QTcpServer* listener = new QTcpServer)
        : server(listener)
    {
        server->listen(QHostAddress::LocalHost, 0);
        // An https server hands a connection over once its handshake is done.
        const auto take = [this] {
            while (QTcpSocket* socket = server->nextPendingConnection())
                serve(socket);
        };
        QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), take);
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), take);
    }
    // The base address that "UpdateLink" gets, with its trailing "/".
    QString base() const
    {
        const bool tls = server->inherits("QSslServer");
        return QStringLiteral("%1://127.0.0.1:%2/upd/").arg(tls ? "https" : "http").arg(server->serverPort());
    }
    void answer(const QString& fileName, const Reply& reply) { replies["/upd/" + fileName.toUtf8()] = reply; }
    const QList<QByteArray>& requested() const { return paths; }
    // The head (request line and header lines) of every request, in order.
    const QList<QByteArray>& requestHeads() const { return heads; }
    bool hasPaused() const { return !paused.isEmpty(); }
    // Sends the rest of every paused reply and ends it.
    void resume()
    {
        for (const auto& [socket, rest] : std::as_const(paused)) {
            if (!socket)
                continue;
            socket->write(rest);
            socket->disconnectFromHost();
        }
        paused.clear();
    }
    // Body bytes handed to the network so far, over all requests.
    qint64 bodyBytesSent = 0;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->peek(64 * 1024);
            if (!request.contains("\r\n\r\n"))
                return;
            socket->readAll();
            const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
            const QByteArray path = request.split(' ').value(1);
            paths.append(path);
            heads.append(head);
            Reply reply = replies.value(path, Reply{404, "Not Found", "no such file", true, -1});
            if (reply.status == 0)
                return;
            if (reply.status < 0) {
                socket->disconnectFromHost();
                return;
            }
            if (!reply.raw.isEmpty()) {
                socket->write(reply.raw);
                end(socket, reply.ending);
                return;
            }
            if (!reply.gzipped.isEmpty() && acceptsGzip(head)) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                    + QByteArray::number(reply.gzipped.size()) + "\r\nConnection: close\r\n\r\n" + reply.gzipped);
                socket->disconnectFromHost();
                return;
            }
            if (reply.chunkSize > 0) {
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason
                    + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked(reply));
                bodyBytesSent += reply.body.size();
                socket->disconnectFromHost();
                return;
            }
            const qint64 length = reply.generated > 0 ? reply.generated : reply.body.size();
            QByteArray answerHead = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
            if (reply.statesLength)
                answerHead += "Content-Length: " + QByteArray::number(length) + "\r\n";
            answerHead += "Connection: close\r\n\r\n";
            if (reply.generated > 0) {
                socket->write(answerHead);
                stream(socket, reply.generated);
                return;
            }
            if (reply.dripMs > 0) {
                socket->write(answerHead);
                drip(socket, reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body, reply.dripMs,
                    reply.holdOpen);
                return;
            }
            if (reply.pauseAfter >= 0) {
                socket->write(answerHead + reply.body.left(reply.pauseAfter));
                paused.append({socket, reply.body.mid(reply.pauseAfter)});
                return;
            }
            const QByteArray body = reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
            socket->write(answerHead + body);
            bodyBytesSent += body.size();
            if (reply.holdOpen)
                return;
            // A cut reply is closed like a whole one, before its stated
            // length: a reset instead could reach the client before the
            // bytes sent ahead of it and make the break land anywhere.
            socket->disconnectFromHost();
        });
    }

    // A reset or a cut comes a while after the reply's bytes went out, so
    // that the client has them before the connection ends.
    static void end(QTcpSocket* socket, Ending ending)
    {
        if (ending == Ending::Close) {
            socket->disconnectFromHost();
            return;
        }
        socket->flush();
        QTimer::singleShot(300, socket, [socket, ending] {
            const int fd = int(socket->socketDescriptor());
            if (ending == Ending::Reset) {
                const linger atOnce {1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
            } else {
                ::shutdown(fd, SHUT_WR);
            }
            socket->abort();
        });
    }

    // The reply's body in chunks of its chunk size, ended by the final
    // zero-length chunk unless the reply leaves it out.
    static QByteArray chunked(const Reply& reply)
    {
        QByteArray out;
        for (qsizetype at = 0; at < reply.body.size(); at += reply.chunkSize) {
            const QByteArray piece = reply.body.mid(at, reply.chunkSize);
            out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        if (reply.finalChunk)
            out += "0\r\n\r\n";
        return out;
    }

    static bool acceptsGzip(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("accept-encoding:") && line.toLower().contains("gzip"))
                return true;
        }
        return false;
    }

    // Sends size bytes a piece at a time, each once the client has taken
    // the one before, so a client that stops reading stops the server.
    void stream(QTcpSocket* socket, qint64 size)
    {
        auto left = std::make_shared<qint64>(size);
        const auto more = [this, socket, left] {
            static const QByteArray piece(1 << 20, 'x');
            while (*left > 0 && socket->bytesToWrite() < piece.size()) {
                const qint64 n = qMin(*left, qint64(piece.size()));
                socket->write(piece.constData(), n);
                *left -= n;
                bodyBytesSent += n;
            }
            if (*left == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    // Sends body in ten pieces, one every intervalMs, then ends the reply
    // or, holding it open, stays silent.
    void drip(QTcpSocket* socket, const QByteArray& body, int intervalMs, bool holdOpen)
    {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, sent, holdOpen] {
            const qsizetype piece = qMin((body.size() + 9) / 10, body.size() - *sent);
            socket->write(body.mid(*sent, piece));
            *sent += piece;
            bodyBytesSent += piece;
            if (*sent == body.size()) {
                timer->stop();
                if (!holdOpen)
                    socket->disconnectFromHost();
            }
        });
        timer->start(intervalMs);
    }

    std::unique_ptr<QTcpServer> server;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> paused;
    QMap<QByteArray, Reply> replies;
    QList<QByteArray> paths;
    QList<QByteArray> heads;
};

// Runs the openssl tool; false when it fails.
inline bool openssl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A key pair made at run time in folder, Ed25519 unless genpkey is given
// another algorithm: name.pem (private) and the public key's PEM text.
struct SigningKey {
    QString privateKeyPath;
    QByteArray publicKeyPem;

    static SigningKey make(const QString& folder, const QString& name,
        const QStringList& algorithm = {"-algorithm", "ed25519"})
    {
        SigningKey key;
        key.privateKeyPath = folder + "/" + name + ".pem";
        const QString publicPath = folder + "/" + name + ".pub.pem";
        if (openssl(QStringList {"genpkey"} + algorithm + QStringList {"-out", key.privateKeyPath})
            && openssl({"pkey", "-in", key.privateKeyPath, "-pubout", "-out", publicPath}))
            key.publicKeyPem = testsupport::readFile(publicPath);
        return key;
    }
    // The detached signature of data, as `openssl pkeyutl -sign -rawin` makes it.
    QByteArray sign(const QString& folder, const QByteArray& data) const
    {
        const QString in = folder + "/to-sign", out = folder + "/signature";
        QFile::remove(out);
        if (!testsupport::writeFile(in, data)
            || !openssl({"pkeyutl", "-sign", "-inkey", privateKeyPath, "-rawin", "-in", in, "-out", out}))
            return QByteArray();
        return testsupport::readFile(out);
    }
};

// The product settings of a test: one system-wide INI file in a folder of its
// own, an empty user folder. Restores the environment when it goes.
class ProductSettingsFile {
public:
    ProductSettingsFile() { QDir().mkpath(root.path() + "/system/Corvane Data Recovery"); }
    void set(const QString& name, const QString& value) { write(systemFile(), name, value); }
    void setForUser(const QString& name, const QString& value)
    {
        write(root.path() + "/user/Corvane Data Recovery/Halvora JPEG Repair.conf", name, value);
    }
    QString systemFile() const { return root.path() + "/system/Corvane Data Recovery/Halvora JPEG Repair.conf"; }

private:
    static void write(const QString& path, const QString& name, const QString& value)
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(name, value);
    }

    QTemporaryDir root;
    testsupport::XdgConfigFolders configFolders{root.path() + "/user", root.path() + "/system"};
};

using testsupport::MessageBoxAnswerer;

// A link planted under a name the update writes: to a file outside the
// update folder, or to nothing at all. Nothing may be written through it.
class PlantedLink {
public:
    enum class Target { OutsideFile, Nothing };

    PlantedLink(const QString& name, const QString& outsideFolder, Target kind)
        : target(outsideFolder + "/" + QFileInfo(name).fileName() + (kind == Target::Nothing ? ".gone" : ".outside"))
        , kind(kind)
    {
        QFile::remove(name);
        planted = (kind == Target::Nothing || testsupport::writeFile(target, outsideBytes))
            && QFile::link(target, name);
    }
    bool planted = false;
    // The outside file has its bytes, and nothing was made where the link led nowhere.
    bool targetUntouched() const
    {
        return kind == Target::Nothing ? !QFileInfo::exists(target) : testsupport::readFile(target) == outsideBytes;
    }

private:
    static constexpr const char* outsideBytes = "a file outside the update folder";
    QString target;
    Target kind;
};

// Resets what one test may have left in the update's globals.
inline void resetUpdateGlobals()
{
    g_checkUpdateDialog = nullptr;
    g_reportNoUpdate = false;
    g_updateAvailable = false;
    g_majorUpdateAvailable = false;
    g_newVersionText = QString();
    g_installerStarted = false;
}

// Nothing the tests ask for may leave this machine, whatever proxy the
// environment names; the scratch folder's path holds blanks, as a user's
// temporary folder may.
class UpdateTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        const QString blanks = QDir::tempPath() + "/temp folder with blanks";
        QDir().mkpath(blanks);
        qputenv("TMPDIR", blanks.toUtf8());
    }
};

} // namespace updatetest
