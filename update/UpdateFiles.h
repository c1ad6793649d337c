// Names and places of the files the update fetches.
#pragma once

#include <QString>
#include <QtGlobal>
#include <QUrl>

namespace updatefiles {

QString versionTextName();   // "CorvaneZentrikRepairforJPEG.txt"
QString installerName();     // "CorvaneZentrikRepairforJPEG.exe"

// The most the update takes of a file, whatever the server sends: only the
// first two lines of the version text are read, and an installer beyond a
// generous size is refused. (The signature has its own fixed size.)
constexpr qint64 kVersionTextLimit = 64 * 1024;
constexpr qint64 kInstallerLimit = qint64(1) << 30;

// The folder the downloads go to, with a trailing "/": a folder of the
// update's own ("Update") in this running copy's private folder, created
// when missing. Empty when the copy has no private folder.
QString downloadFolder();

// The address of a file on the update server: the "UpdateLink" setting
// followed by the file name as it stands.
QUrl updateAddress(const QString& fileName);

// What is asked of the server for address: its path only, without query
// and fragment, as the update server expects.
QUrl requestAddress(const QUrl& address);

// Where a download from address is stored: the download folder followed by
// the last segment of the address's path.  Empty when there is no download folder.
QString localPathFor(const QUrl& address);

} // namespace updatefiles
