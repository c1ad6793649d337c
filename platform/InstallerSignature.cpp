// Ed25519 check of a downloaded installer against the configured public key.
#include "platform/InstallerSignature.h"

#include "platform/FileDescriptor.h"
#include "platform/PathBytes.h"
#include "platform/ProductSettings.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file's bytes mapped into memory, unmapped when it goes.
struct Mapping {
    ~Mapping()
    {
        if (data != MAP_FAILED)
            ::munmap(data, size);
    }
    void* data = MAP_FAILED;
    size_t size = 0;
};

// The signature file holds exactly one raw Ed25519 signature. Read as far as
// one past that size: a longer file (an error page served in its place, say)
// is then told from a whole signature without reading it all. No file under
// the name reads as no signature; any other failure says why.
IoOutcome readSignature(const QString& path, QByteArray& signature)
{
    signature.clear();
    const FileDescriptor file(::open(pathBytes(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return errno == ENOENT ? IoOutcome::ok() : IoOutcome::failedNow();
    QByteArray bytes(kInstallerSignatureSize + 1, '\0');
    const ssize_t got = readUpTo(file.get(), bytes.data(), size_t(bytes.size()));
    if (got < 0)
        return IoOutcome::failedNow();
    bytes.truncate(got);
    signature = bytes;
    return IoOutcome::ok();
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

InstallerVerdict verifyInstaller(const QString& installerPath)
{
    const Key key = publicKeyFromSettings();
    if (!key)
        return {InstallerCheck::NoKey, IoOutcome::ok()};
    QByteArray signature;
    const IoOutcome signatureRead = readSignature(installerSignaturePath(installerPath), signature);
    if (!signatureRead.succeeded())
        return {InstallerCheck::SignatureUnreadable, signatureRead};
    if (signature.isEmpty())
        return {InstallerCheck::NoSignature, IoOutcome::ok()};
    // A cut or overlong signature is a wrong one, not a missing one.
    if (signature.size() != kInstallerSignatureSize)
        return {InstallerCheck::Invalid, IoOutcome::ok()};

    // Ed25519 signs the whole message in one pass; the installer is mapped,
    // not read into memory.
    const FileDescriptor installer(::open(pathBytes(installerPath).constData(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!installer.isOpen() || ::fstat(installer.get(), &status) != 0)
        return {InstallerCheck::InstallerUnreadable, IoOutcome::failedNow()};
    Mapping mapping;
    static const uchar empty = 0;
    const uchar* data = &empty;
    if (status.st_size > 0) {
        mapping.size = size_t(status.st_size);
        mapping.data = ::mmap(nullptr, mapping.size, PROT_READ, MAP_PRIVATE, installer.get(), 0);
        if (mapping.data == MAP_FAILED)
            return {InstallerCheck::InstallerUnreadable, IoOutcome::failedNow()};
        data = static_cast<const uchar*>(mapping.data);
    }

    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {InstallerCheck::Invalid, IoOutcome::ok()};
    const int result = EVP_DigestVerify(context.get(),
        reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()),
        data, mapping.size);
    return {result == 1 ? InstallerCheck::Verified : InstallerCheck::Invalid, IoOutcome::ok(),
        FileIdentity {status.st_dev, status.st_ino}};
}

InstallerPreparation makeInstallerExecutable(const QString& installerPath, const FileIdentity& verified)
{
    const FileDescriptor installer(::open(pathBytes(installerPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!installer.isOpen()) {
        if (errno == ELOOP || errno == ENOENT)
            return {InstallerPrepared::Replaced, IoOutcome::failedNow()};
        return {InstallerPrepared::Failed, IoOutcome::failedNow()};
    }
    struct stat status;
    if (::fstat(installer.get(), &status) != 0)
        return {InstallerPrepared::Failed, IoOutcome::failedNow()};
    if (!S_ISREG(status.st_mode) || !(FileIdentity {status.st_dev, status.st_ino} == verified))
        return {InstallerPrepared::Replaced, IoOutcome::ok()};
    if (::fchmod(installer.get(), (status.st_mode & 07777) | S_IXUSR) != 0)
        return {InstallerPrepared::Failed, IoOutcome::failedNow()};
    return {InstallerPrepared::Executable, IoOutcome::ok()};
}

} // namespace platform
