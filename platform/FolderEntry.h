// A name in its folder, the folder opened once: what is then done to the
// name happens in that folder, whatever is put in its place meanwhile.
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"

#include <QByteArray>

namespace platform {

struct FolderEntry {
    // The folder part of path, in bytes ("." when it has none), is opened as
    // folderLink says; a folder link refused fails its open ("Not a
    // directory", or "Too many levels of symbolic links").
    FolderEntry(const QByteArray& path, FinalLink folderLink);

    // Removes the name from the folder: a link itself goes, never its
    // target; a name under which nothing stands (gone, or too long for the
    // disk) is no failure, even where the system refuses every removal (a
    // read-only disk); a folder stays (EISDIR, there too).
    [[nodiscard]] IoOutcome remove() const;

    // The folder part of path as opened, without the separators before the
    // name.
    QByteArray folderPath;
    FileDescriptor folder;
    // Whether the folder opened, or the system's reason it did not.
    IoOutcome opened;
    // The last part of path, to be used against folder (openat, unlinkat).
    QByteArray name;
};

} // namespace platform
