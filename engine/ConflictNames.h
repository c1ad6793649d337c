#pragma once

#include <QString>

// The "Copy(n)_" names the save steps and the two conflict dialogs propose,
// and when a name is free.
namespace conflictnames {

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
