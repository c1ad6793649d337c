// Names and places of the files the update fetches.
#pragma once

#include "platform/TempFolder.h"
#include "update/DownloadFile.h"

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

// Removes whatever stands under a download's name: a file, or a link itself
// (never its target). Only removed, never zeroed: a public download holds
// nothing secret. Something that stays (a folder, say) is left.
void removeDownload(const QString& path);

// Frees file's name as removeDownload does and opens a new file under it for
// writing, never through a link nor into a file that stands there meanwhile.
// Says why not: something under the name that cannot be removed, or the open.
[[nodiscard]] platform::IoOutcome openDownload(DownloadFile& file);

// Closes a download's file and says why its bytes are not all on disk (as
// platform::failureReason says it): a write that failed, or the close.
// Empty when the file is whole.
[[nodiscard]] QString closeDownload(DownloadFile& file);

} // namespace updatefiles
