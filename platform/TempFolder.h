#pragma once

#include "platform/FileIdentity.h"
#include "platform/IoOutcome.h"

#include <QSet>
#include <QString>

namespace platform {

// The folder the program treats as "the system temporary folder": a folder
// of this running copy alone, inside a folder private to the user.
//
// The shared /tmp of a Linux machine can hold folders planted by other users
// (a link to someone's photos, which a wipe would then zero). So the user's
// folder below $TMPDIR (or /tmp) is created with mode 0700 and accepted only
// when it is a real folder (no symbolic link) owned by the user; without a
// trustworthy folder of the usual name a fresh private one is made beside
// it. The shared folder itself is never worked in: when no private folder
// can be made, there is no temporary folder (empty) and
// temporaryFolderMade() says why.
//
// Two copies of the program at once (two windows, a window and a script)
// must never meet in their scratch and work files, so each copy makes its own
// folder in there, holds a lock on it while it runs, and wipes and removes it
// when it ends. When a copy makes its folder, it first wipes (overwrites
// with zeros) and removes every copy's folder, finished or still being made,
// whose lock no running copy holds and none of whose files a running process
// still uses, in each of the user's private folders (the usual name and every
// fresh one beside it: those owned by the user with mode 0700); a fresh one
// left empty is removed too. The answer is fixed for the life of the process.
// No trailing "/".
QString systemTempFolder();

// Whether systemTempFolder() could be made, or why it is empty.
IoOutcome temporaryFolderMade();

// The shared temporary folder the private folder is made in, as the user
// knows it: $TMPDIR (or /tmp) resolved, or $TMPDIR as set where that folder
// does not exist.
QString sharedTemporaryFolder();

// The update's own folder in this copy's folder, made when missing: a repair
// pass never touches it, and its files (public downloads, nothing secret)
// are removed at the end without being zeroed, so an installer started from
// there keeps its bytes. path: the folder, no trailing "/" (empty when this
// copy has no folder); made: whether it is there, or why it could not be made.
struct [[nodiscard]] UpdateFolder {
    QString path;
    IoOutcome made;
};
UpdateFolder updateFolder();

// The user's private folders as they stand now: this copy's folder, and
// those of every other copy of the user's, running or dead, whose files a
// pass, a copy's end or a later start wipes. A photo inside one is never
// safe there.
class PrivateFolders {
public:
    PrivateFolders();
    // Whether the file at path, links and ".." followed as the system
    // follows them, stands inside one of them (one that cannot be looked at
    // is judged by its folder).
    bool hold(const QString& path) const;

private:
    QSet<FileIdentity> folders_;
};

// Leaves the regular file at path, in this copy's folder, in place when the
// folder is wiped at exit: the update's installer, started just before the
// program ends, reads its own file while it runs. A later start removes it
// with the rest of the folder once no process uses it.
void keepAtExit(const QString& path);

} // namespace platform
