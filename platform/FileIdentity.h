#pragma once

// Which file a path names: its device and inode, the same for every path that
// reaches the file (through a link, "//" or "/./", another hard link).

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

inline size_t qHash(const FileIdentity& file, size_t seed = 0)
{
    return qHashMulti(seed, quint64(file.device), quint64(file.inode));
}

// The file at path, links followed (one stat); none when it cannot be looked
// at (gone, a folder on the way that refuses permission).
std::optional<FileIdentity> fileIdentity(const QString& path);

// The files at paths, each as fileIdentity finds it; one that cannot be
// looked at is left out.
QSet<FileIdentity> fileIdentities(const QStringList& paths);

} // namespace platform
