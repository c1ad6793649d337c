#pragma once

#include <QString>

// Names of a source's repaired outputs in the work folder.
namespace outputnames {

// The thumbnail's name: sourceName ("/" + file name) without its extension,
// "_[T" + number + "]", then ".jpeg" when the name ends in exactly "peg" or
// "PEG", else ".jpg". The cut is 5 or 4 characters, whatever the extension
// really is, so "/photo.JpEg" gives "/photo._[T1].jpg".
QString thumbnailName(const QString& sourceName, int number);

// workFolder + "Thumbnail Repaired//".
QString thumbnailFolder(const QString& workFolder);

} // namespace outputnames
