#pragma once

#include <QString>

// Naming rules shared by the save steps and the two conflict dialogs.
namespace conflictnames {

// A thumbnail's name carries "_[T" + its number + "]" (any number, any letter
// case); such a file lives in the "Thumbnail Repaired/" subfolder. Every place
// that lists, resolves, saves or names results asks this one rule.
bool isThumbnailName(const QString& name);

// The "Thumbnail Repaired/" subfolder of folder.
QString thumbnailFolder(const QString& folder);

// The folder of destFolder a result called name goes to: the "Thumbnail
// Repaired/" subfolder for a thumbnail, destFolder itself otherwise.
QString folderFor(const QString& destFolder, const QString& name);

// Where a result called name stands in destFolder: folderFor() + name.
QString pathFor(const QString& destFolder, const QString& name);

// "Copy(n)_" followed by name.
QString copyName(int n, const QString& name);

// True when the file opens for reading through the C runtime. A folder does
// not count as readable: it is not a file that a copy could clash with.
bool canOpenForReading(const QString& path);

// The first of name, "Copy(1)_" + name, "Copy(2)_" + name, ... that cannot be
// opened for reading in folder. firstPath is what is probed for name itself
// (normally folder + name).
QString firstFreeFileName(const QString& folder, const QString& name, const QString& firstPath);

} // namespace conflictnames
