#pragma once

#include "platform/FileIdentity.h"

#include <QSet>
#include <QString>
#include <QStringList>

class QFile;

// Overwrites every file of a folder tree below the temporary folder with
// zeros and removes it; the folders stay. Hidden and system entries are left
// alone. A symbolic link is only removed: it is never opened and its target
// is never walked, so a link planted in the tree cannot make the wipe zero a
// file elsewhere.
class TempFolderWiper {
public:
    TempFolderWiper() = default;
    // A wipe that leaves alone besides every file one of spared names,
    // whatever path reaches it (platform::FileIdentity): a photo the user
    // added from the folder wiped.
    explicit TempFolderWiper(const QStringList& spared);

    // path: a folder below the temporary folder (the work folder, the
    // scratch folder); an empty path wipes nothing.
    void wipeTempFolder(const QString& path);
    // A file is wiped; a folder has every file below it wiped.
    void wipeFolderTree(const QString& path);
    void wipeFile(const QString& path);
    // Overwrites the whole of an open file in place with fill and flushes it;
    // the file keeps its length.
    void overwriteFileContent(QFile& file, char fill);

private:
    QSet<platform::FileIdentity> spared_;
};
