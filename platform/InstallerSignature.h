// Verifies a downloaded installer before it may be started.
#pragma once

#include "platform/IoOutcome.h"

#include <QString>
#include <QtGlobal>

namespace platform {

// The size of a raw Ed25519 signature, the whole of a signature file.
constexpr qint64 kInstallerSignatureSize = 64;

enum class InstallerCheck {
    Verified,
    NoKey,                // no usable public key in the product settings
    NoSignature,          // there is no detached signature, or it is empty
    Invalid,              // the signature is not 64 bytes long, or does not match the installer and key
    SignatureUnreadable,  // the signature is there and cannot be read
    InstallerUnreadable,  // the installer cannot be read
};

// What the check found; for a file that cannot be read, the system's reason.
struct [[nodiscard]] InstallerVerdict {
    InstallerCheck check = InstallerCheck::Invalid;
    IoOutcome read;
};

// The path (or name) of the detached signature that belongs to an installer.
QString installerSignaturePath(const QString& installerPath);

// Whether the product setting "UpdatePublicKey" holds a usable key (an
// Ed25519 public key in PEM): without one no installer can ever verify.
bool updateKeySet();

// Checks the installer at installerPath against its detached Ed25519
// signature (installerSignaturePath, the 64 raw signature bytes) with the
// public key of the product setting "UpdatePublicKey" (PEM). Only a key of
// type Ed25519 is accepted. A Windows build would ask the system's own
// signature check here instead.
InstallerVerdict verifyInstaller(const QString& installerPath);

} // namespace platform
