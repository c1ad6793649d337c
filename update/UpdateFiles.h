// Names and places of the files the update fetches.
#pragma once

#include "platform/TempFolder.h"

#include <QFile>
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

// The address of a file on the update server: the "UpdateLink" setting
// followed by the file name as it stands.
QUrl updateAddress(const QString& fileName);

// What is asked of the server for address: its path only, without query
// and fragment, as the update server expects.
QUrl requestAddress(const QUrl& address);

// Where a file of that name is stored: in the update's own folder, as
// platform::updateFolder() makes it (or as a caller already made it). Empty
// when that folder cannot be made.
QString localPath(const QString& fileName, const platform::UpdateFolder& folder = platform::updateFolder());

// Where a download from address is stored: the last segment of the
// address's path in the download folder.
QString localPathFor(const QUrl& address, const platform::UpdateFolder& folder = platform::updateFolder());

// Removes a downloaded file when one is there: only removed, never zeroed
// (a public download holds nothing secret). Says why a file stays under the
// name; empty when the name is free.
[[nodiscard]] QString freeDownloadName(const QString& path);

// The same where nothing needs the name next: a file that stays is left.
void removeDownload(const QString& path);

// Closes a download's file and says why its bytes are not all on disk: a
// write that failed, or the last ones, written at the close, that failed.
// Empty when the file is whole.
[[nodiscard]] QString closeDownload(QFile& file);

} // namespace updatefiles
