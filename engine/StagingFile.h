#pragma once

// The staging file an output is written to before it takes its own name:
// one per write, under a name of its own, locked while it is in use so that
// a run clearing stale staging files never takes a live writer's file.

#include "platform/IoOutcome.h"
#include "platform/MakeFolder.h"
#include "platform/Seam.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>

#include <sys/types.h>

namespace staging {

// True for a name a staging file is written under (also the single fixed
// name earlier versions used), never a result name.
bool isStagingName(const QString& fileName);

// A staging file that could not be cleared away, or a folder whose staging
// files could not be looked for, and why: they stay.
struct Uncleared {
    enum class Of { File, Folder };
    Of of = Of::File;
    QString path;
    platform::IoOutcome io;
};

// Removes the staging files in folder that no live writer holds: those a
// killed run left behind. Returns those it could not remove, those it could
// not tell from a live writer's for another reason than that writer's lock
// (a failed open or lock, a file system without locks), and the folder
// itself when it cannot be opened or listed (one that is not there holds
// none).
[[nodiscard]] QList<Uncleared> removeStale(const QString& folder);

// Notes each folder in which a staging file on this thread takes its final
// name while it lives, and the parent of each folder made on this thread
// (makeFolder below), and puts each of them on the disk once, when asked: a
// rename, or a new folder, survives a power cut only once the folder holding
// its name is on the disk. Records nest; the innermost live one on a thread
// takes the notes.
class RenamedFolders {
public:
    RenamedFolders();
    ~RenamedFolders();
    RenamedFolders(const RenamedFolders&) = delete;
    RenamedFolders& operator=(const RenamedFolders&) = delete;

    // Notes the parent of folder, which was just made.
    void noteMade(const QString& folder);

    // A folder whose new names could not be put on the disk, and why.
    struct Unflushed {
        // A folder files were renamed into, as the first staging file in it
        // was given it; or a folder made, as it was made: cleaned.
        QString folder;
        platform::IoOutcome io;
        // What a power cut may lose: the names renamed into the folder, or
        // the folder made, with all it holds.
        enum class Of { NamesIn, MadeFolder };
        Of of = Of::NamesIn;

        // Whether a power cut may lose a file put into the folder at path
        // (cleaned).
        bool mayLose(const QString& path) const;
    };
    // Flushes (fsync) each folder noted since the last flush, once, and
    // forgets them. Returns what their failed flushes may lose, each folder
    // once.
    [[nodiscard]] QList<Unflushed> flush();

private:
    friend class File;
    void note(int folderFd, const QString& folder);

    struct Folder {
        dev_t device = 0;
        ino_t inode = 0;
        int fd = -1; // a descriptor of the folder's own, or -1 when none could be had
        QString path;
        platform::IoOutcome io; // why there is no descriptor
        bool namesRenamedIn = false;
        QStringList madeInIt; // the folders made in it, cleaned
    };
    // The entry of the folder behind folderFd (-1: its open failed, errno
    // says why), added when it is not noted yet.
    Folder& entryFor(int folderFd, const QString& folder);

    QList<Folder> folders_;
    RenamedFolders* outer_ = nullptr;
};

// Makes the folder at path as platform::makeFolder does; one it made is
// noted in the thread's innermost RenamedFolders record (noteMade), whose
// flush then makes the new folder last.
platform::MadeFolder makeFolder(const QString& path,
                                platform::FinalLink finalLink = platform::FinalLink::Followed);

// The name a new staging file is next tried under: a fresh random one. A test
// stands in for it to plant something under that name first.
extern platform::Seam<QByteArray()> freshName;

class File {
public:
    // Creates a new, empty staging file in folder under a name nobody else
    // holds, and locks it (unlocked only on a file system without locks; a
    // lock that fails otherwise fails the creation). Every later step names
    // the file through the folder opened here. A folder the program made
    // not to be a link (NotFollowed) is refused when a link stands there.
    explicit File(const QString& folder, platform::FinalLink finalLink = platform::FinalLink::Followed);
    // Removes the file unless it took its final name, and lets the lock go.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Whether the file was made, or why not.
    platform::IoOutcome created() const { return created_; }
    // A stream writing into the file from its start; closing it keeps the
    // lock.
    platform::OpenedStream openStream() const;
    // What becomes of an entry found under the final name.
    enum class Taken {
        Replaced, // in one step
        Refused,  // left as it was; the move fails with EEXIST
    };
    // Puts the file's bytes on the disk, then gives it its final name (the
    // last part of finalPath, in the folder the file was made in): after a power cut the name holds what stood there or the
    // whole new file, never an empty or cut one. The folder is noted in the
    // thread's RenamedFolders, whose flush makes the new name itself last.
    platform::IoOutcome moveTo(const QString& finalPath, Taken taken = Taken::Replaced);

private:
    // Removes the file unless another took its name, and lets it go.
    void discardOwn();

    int folderFd_ = -1;
    QString folder_;
    QByteArray name_;
    int fd_ = -1;
    platform::IoOutcome created_;
    bool moved_ = false;
};

} // namespace staging
