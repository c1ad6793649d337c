#pragma once

#include <QString>

// A recovered thumbnail's name and where it stands: the engine names and
// writes thumbnails with these, the window reads and saves them with these.
// Whether a repair-list row is a thumbnail is told by the row (a child of its
// source's row), never by its name: a photo's own name may carry "_[T1]".
namespace thumbnailnames {

// The thumbnail's name: sourceName ("/" + file name) without its extension,
// "_[T" + number + "]", then ".jpeg" when the name ends in exactly "peg" or
// "PEG", else ".jpg". The cut is 5 or 4 characters, whatever the extension
// really is, so "/photo.JpEg" gives "/photo._[T1].jpg".
QString name(const QString& sourceName, int number);

// The "Thumbnail Repaired/" subfolder of folder (which ends in "/"), where
// thumbnails stand in the work folder and in a save's folder alike.
QString folder(const QString& base);

// Where the engine writes the thumbnail displayName (which begins with "/")
// in workFolder. The separators doubled before the name are harmless and are
// what the result records have always held.
QString workPath(const QString& workFolder, const QString& displayName);

} // namespace thumbnailnames
