// Certificates for an https server of the tests, made with the openssl tool
// at run time: an authority, and server certificates it signed or that
// signed themselves, each for the host names it is given.
#pragma once

#include "tests/update/UpdateTestSupport.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>

namespace updatetest {

struct ServerCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

class TestCertificates {
public:
    enum class SignedBy { Authority, Itself };

    TestCertificates()
    {
        made = make({"-subj", "/CN=Halvora Update Test Authority"}, "authority");
        authorityCertificate = QSslCertificate(testsupport::readFile(folder.path() + "/authority.crt"), QSsl::Pem);
    }
    bool ready() const { return made && !authorityCertificate.isNull(); }
    QSslCertificate authority() const { return authorityCertificate; }

    // A server's certificate for hosts, given as openssl's subjectAltName
    // ("IP:127.0.0.1", "DNS:updates.invalid"). Null when openssl failed.
    ServerCertificate serverFor(const QString& hosts, SignedBy signer)
    {
        const QString name = QStringLiteral("server%1").arg(++servers);
        QStringList arguments {"-subj", "/CN=" + hosts.section(':', 1), "-addext", "subjectAltName=" + hosts,
            "-addext", "basicConstraints=critical,CA:FALSE"};
        if (signer == SignedBy::Authority)
            arguments += {"-CA", folder.path() + "/authority.crt", "-CAkey", folder.path() + "/authority.key"};
        if (!make(arguments, name))
            return ServerCertificate();
        return {QSslCertificate(testsupport::readFile(folder.path() + "/" + name + ".crt"), QSsl::Pem),
            QSslKey(testsupport::readFile(folder.path() + "/" + name + ".key"), QSsl::Ec)};
    }

private:
    // A P-256 key and its certificate, valid for two days from now.
    bool make(const QStringList& arguments, const QString& name)
    {
        const QString base = folder.path() + "/" + name;
        return openssl(QStringList {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                           "-nodes", "-days", "2", "-keyout", base + ".key", "-out", base + ".crt"}
            + arguments);
    }

    QTemporaryDir folder;
    bool made = false;
    QSslCertificate authorityCertificate;
    int servers = 0;
};

// The listener of an https LocalHttpServer that presents certificate.
inline QSslServer* tlsListener(const ServerCertificate& presented)
{
    auto* listener = new QSslServer;
    QSslConfiguration serverSide = QSslConfiguration::defaultConfiguration();
    serverSide.setLocalCertificate(presented.certificate);
    serverSide.setPrivateKey(presented.key);
    listener->setSslConfiguration(serverSide);
    return listener;
}

} // namespace updatetest
