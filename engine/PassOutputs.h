#pragma once

// The names the outputs of one repair pass take: no output of a pass ever
// replaces another output of the same pass. Two sources can give one name
// (A/IMG_0001.jpg and B/IMG_0001.jpg, or the thumbnails of p.jpg and p.JPG);
// the later one then takes the program's name for a taken name.

#include "platform/IoOutcome.h"
#include "platform/FileIdentity.h"
#include "platform/FolderWalk.h"

#include <QString>
#include <QStringList>

namespace passoutputs {

// A pass starts with no name taken and no source noted (runstate::reset).
void forgetAll();

// The sources of the pass: no name the pass writes or clears is ever one of
// them. Each is known by the file it is (platform::FileIdentity), so a link
// to it, a relative path or another hard link reaches it too. A pass notes
// every source it is given before it writes or clears anything; the repair
// of each source notes that one again (repairSource).
void noteSources(const QStringList& paths);

// Whether the file at path, links followed, is a source of the pass.
bool holdsSource(const QString& path);
// Whether file is a source of the pass.
bool isSource(const platform::FileIdentity& file);

// The name an output of this pass is written and listed under.
struct Claimed {
    QString path;
    // "/" + its file name, as the result names hold it.
    QString displayName;
};

// Takes, for the output meant for path (listed as displayName), path itself
// when no earlier output of this pass took it, else the first "Copy(n)_"
// name in the same folder that none took, lowest n first. Paths are compared
// with their separators made single. Files an earlier pass left are not
// taken: they are replaced as before.
Claimed claim(const QString& path, const QString& displayName);

// The name claim would give now, not taken: where an image of this pass that
// has no file would have stood.
Claimed nameFor(const QString& path, const QString& displayName);

// Whether an output of this pass was already written to path, and noting
// that one was.
bool written(const QString& path);
void noteWritten(const QString& path);

// Removes what an earlier run left at path, a name this pass meant for an
// image and holds no file of this pass under, so that the name never shows
// another photo's image; an output this pass wrote there stays. Only the
// entry goes: a link is removed, never followed; a folder stands, as no
// image. A source of the pass stays too (failed with
// platform::kHoldsASource). The entry is named through its folder, opened
// as folderLink says (a thumbnail folder is never a link). Failed when an
// entry stays for another reason.
platform::IoOutcome removeEarlier(const QString& path, platform::FinalLink folderLink);

} // namespace passoutputs
