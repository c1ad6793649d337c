#pragma once

#include "platform/FolderWalk.h"
#include "platform/IoOutcome.h"

#include <QString>

// Copies one repaired image out of the work folder into the save's
// destination without ever leaving the user with neither file.
namespace savecopy {

enum class Status {
    Saved,    // the target now holds the repaired image
    Kept,     // the target already existed and was not to be replaced: left as it was
    Skipped,  // the user answered to skip the image: nothing was tried (the
              // save's own outcome; copyRepaired never returns it)
    NoSource, // no repaired image to copy; nothing changed
    Failed,   // the copy could not be completed (full disk, read-only folder ...);
              // an existing target is left as it was
};

// What became of one copy, and for NoSource and Failed the call that failed.
struct [[nodiscard]] Outcome {
    Status status = Status::Failed;
    platform::IoOutcome io;
};

// Whether anything stands at path: a file, a folder or a link, even one
// that dangles. A save asks before it writes where anything stands.
bool entryAt(const QString& path);

// What becomes of a target that already exists.
enum class Existing {
    Keep,    // left as it was; the copy is Kept
    Replace, // replaced in one step
    Refuse,  // left as it was, and the copy Failed (EEXIST): a name chosen to
             // be new that is taken after all saved nothing
};

// Copies source to target. The bytes go to a staging file in the target's
// folder that is put on the disk and renamed to the target only once
// complete, so a copy that fails part way changes nothing, and after a power
// cut the target is never empty or cut; with Existing::Replace the rename
// replaces an existing file in one step; what took the name while the copy
// ran was never answered for and stays (Kept with Existing::Keep, otherwise
// Failed with EEXIST). A folder at the target is never
// replaced, and a link there (dangling or not) is never written through. A
// Failed copy carries the errno of the system call that failed. With
// folderLink NotFollowed, a link standing in the target's folder's place is
// refused.
Outcome copyRepaired(const QString& source, const QString& target, Existing existing,
    platform::FinalLink folderLink = platform::FinalLink::Followed);

} // namespace savecopy
