#pragma once

// The names the outputs of one repair pass take: no output of a pass ever
// replaces another output of the same pass. Two sources can give one name
// (A/IMG_0001.jpg and B/IMG_0001.jpg, or the thumbnails of p.jpg and p.JPG);
// the later one then takes the program's name for a taken name.

#include "platform/IoOutcome.h"

#include <QString>

namespace passoutputs {

// A pass starts with no name taken (runstate::reset).
void forgetAll();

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

// Whether an output of this pass was already written to path, and noting
// that one was.
bool written(const QString& path);
void noteWritten(const QString& path);

// Removes what an earlier run left at path, a name this pass lists without
// writing a file under it, so that the name never shows another photo's
// image; an output this pass wrote there stays. Only the entry goes: a link
// is removed, never followed; a folder stands, as no image. Failed when an
// entry stays for another reason.
platform::IoOutcome removeEarlier(const QString& path);

} // namespace passoutputs
