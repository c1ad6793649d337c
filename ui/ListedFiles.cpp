// What the file list holds, for its refusal of a file already listed.

#include "ui/ListedFiles.h"

ListedFiles::Entry ListedFiles::entryFor(const QString& path)
{
    return {path, platform::fileIdentity(path)};
}

bool ListedFiles::contains(const Entry& entry) const
{
    // With no file identity, only a case-folded path can catch a duplicate, so "A.jpg" counts as
    // already listed once "a.jpg" is.
    if (!entry.file)
        return foldedPathCounts.contains(entry.path.toCaseFolded());
    // With an identity, the same file under another path is refused, and so is a path already
    // listed.
    return files.contains(*entry.file) || fileByPath.contains(entry.path);
}

void ListedFiles::insert(const Entry& entry)
{
    fileByPath.insert(entry.path, entry.file);
    if (entry.file)
        files.insert(*entry.file);
    // A count rather than a flag, because two listed paths can fold to one key; that key is
    // dropped only when its last path is removed.
    ++foldedPathCounts[entry.path.toCaseFolded()];
}

void ListedFiles::remove(const QString& path)
{
    const auto listed = fileByPath.constFind(path);
    if (listed == fileByPath.cend())
        return;
    if (listed.value())
        files.remove(*listed.value());
    fileByPath.erase(listed);
    const QString folded = path.toCaseFolded();
    if (--foldedPathCounts[folded] == 0)
        foldedPathCounts.remove(folded);
}
