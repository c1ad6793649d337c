#pragma once

// What the file list holds, so that an add tells a file already listed
// without walking the list.

#include "platform/FileIdentity.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class ListedFiles {
public:
    // A path as the list judges it: with the file it names, when that can
    // be looked at.
    struct Entry {
        QString path;
        std::optional<platform::FileIdentity> file;
    };
    // Looks at the file path names, once.
    static Entry entryFor(const QString& path);

    // Whether entry is listed already: the same path, or the same file
    // reached by another path. A path whose file cannot be looked at is
    // judged by its name alone, in any letter case, as the list cannot tell
    // whether it is another listed file.
    bool contains(const Entry& entry) const;
    void insert(const Entry& entry);
    // Forgets a row's path when the row goes.
    void remove(const QString& path);

private:
    // Every listed path with its file, when it could be looked at.
    QHash<QString, std::optional<platform::FileIdentity>> fileByPath;
    QSet<platform::FileIdentity> files;
    // Every listed path case-folded, with how many rows hold it.
    QHash<QString, int> foldedPathCounts;
};
