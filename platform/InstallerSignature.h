// Verifies a downloaded installer before it may be started.
#pragma once

#include "platform/FileIdentity.h"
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

// What the check found; for a file that cannot be read, the system's reason;
// the file that was checked, so that only that file is ever started.
struct [[nodiscard]] InstallerVerdict {
    InstallerCheck check = InstallerCheck::Invalid;
    IoOutcome read;
    FileIdentity checked {};
};

enum class InstallerPrepared {
    Executable,  // the verified file is now executable by its owner
    Replaced,    // the name no longer holds the file that verified (another file, a link)
    Failed,      // its mode could not be changed: the system's reason says why
};
struct [[nodiscard]] InstallerPreparation {
    InstallerPrepared outcome = InstallerPrepared::Failed;
    IoOutcome io;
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

// Makes the installer at installerPath executable by its owner, through a
// descriptor that never follows a link, and only when the name still holds
// the file that verified: a link or another file put under the name since
// is refused, and nothing is changed through it.
InstallerPreparation makeInstallerExecutable(const QString& installerPath, const FileIdentity& verified);

} // namespace platform
