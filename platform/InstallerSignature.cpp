// Ed25519 check of a downloaded installer against the configured public key.
#include "platform/InstallerSignature.h"

#include "platform/ProductSettings.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace platform {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Key publicKeyFromSettings()
{
    const QByteArray pem = productSetting(QStringLiteral("UpdatePublicKey")).toLatin1();
    if (pem.isEmpty())
        return nullptr;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    if (!bio)
        return nullptr;
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

// The signature file holds exactly one raw Ed25519 signature. Read as far as
// one past that size: a longer file (an error page served in its place, say)
// is then told from a whole signature without reading it all.
QByteArray readSignature(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kInstallerSignatureSize + 1);
}

} // namespace

QString installerSignaturePath(const QString& installerPath)
{
    return installerPath + QStringLiteral(".sig");
}

bool updateKeySet()
{
    return publicKeyFromSettings() != nullptr;
}

InstallerCheck verifyInstaller(const QString& installerPath)
{
    const Key key = publicKeyFromSettings();
    if (!key)
        return InstallerCheck::NoKey;
    const QByteArray signature = readSignature(installerSignaturePath(installerPath));
    if (signature.isEmpty())
        return InstallerCheck::NoSignature;
    // A cut or overlong signature is a wrong one, not a missing one.
    if (signature.size() != kInstallerSignatureSize)
        return InstallerCheck::Invalid;

    // Ed25519 signs the whole message in one pass; the installer is mapped,
    // not read into memory.
    QFile installer(installerPath);
    if (!installer.open(QIODevice::ReadOnly))
        return InstallerCheck::Unreadable;
    const qint64 size = installer.size();
    const uchar* data = nullptr;
    static const uchar empty = 0;
    if (size > 0) {
        data = installer.map(0, size);
        if (!data)
            return InstallerCheck::Unreadable;
    } else {
        data = &empty;
    }

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return InstallerCheck::Invalid;
    const int result = EVP_DigestVerify(context.get(),
        reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
        data, size_t(size));
    return result == 1 ? InstallerCheck::Verified : InstallerCheck::Invalid;
}

} // namespace platform
