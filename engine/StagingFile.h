#pragma once

// The staging file an output is written to before it takes its own name:
// one per write, under a name of its own, locked while it is in use so that
// a run clearing stale staging files never takes a live writer's file.

#include "platform/IoOutcome.h"
#include "platform/Seam.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace staging {

// True for a name a staging file is written under (also the single fixed
// name earlier versions used), never a result name.
bool isStagingName(const QString& fileName);

// Removes the staging files in folder that no live writer holds: those a
// killed run left behind.
void removeStale(const QString& folder);

// The name a new staging file is next tried under: a fresh random one. A test
// stands in for it to plant something under that name first.
extern platform::Seam<QByteArray()> freshName;

class File {
public:
    // Creates a new, empty staging file in folder under a name nobody else
    // holds, and locks it. Every later step names the file through the
    // folder opened here.
    explicit File(const QString& folder);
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
    // Puts the file's bytes on the disk, then gives it its final name (in the
    // same folder): after a power cut the name holds what stood there or the
    // whole new file, never an empty or cut one.
    platform::IoOutcome moveTo(const QString& finalPath, Taken taken = Taken::Replaced);

private:
    int folderFd_ = -1;
    QByteArray name_;
    int fd_ = -1;
    platform::IoOutcome created_;
    bool moved_ = false;
};

} // namespace staging
