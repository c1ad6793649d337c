#pragma once

#include <QString>

// The "Copy(n)_" names the save steps and the two conflict dialogs propose,
// and when a name is free.
namespace conflictnames {

// "Copy(n)_" followed by name.
QString copyName(int n, const QString& name);

// True when nothing at all stands at path: no file, no folder, no link (not
// even one that points nowhere). Only a path the system says does not exist
// is free; one it cannot look at (no permission, a name too long) is not.
bool isFree(const QString& path);

// Where the search for a free name starts: at the name itself, or at its
// first "Copy(1)_" name.
enum class FirstCandidate { Name, FirstCopy };

// The first free name in folder (which ends in "/") of name, "Copy(1)_" +
// name, "Copy(2)_" + name, ... When none of the first kMaxCopies copy names
// is free (a folder that cannot be looked into), the last one tried: saving
// under it then fails and says why.
QString firstFreeName(const QString& folder, const QString& name, FirstCandidate first);
inline constexpr int kMaxCopies = 10000;

} // namespace conflictnames
