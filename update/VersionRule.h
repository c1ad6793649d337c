// The rule that compares the version text's lines with the installed version.
#pragma once

#include <QString>

struct VersionFinding {
    bool updateAvailable = false;
    bool majorUpdateAvailable = false;
    QString newVersionText;   // null unless an update was found
};

// Compares one line (its first seven characters, d.d.d.d) with the installed
// version. Each of the positions 0, 2, 4 and 6 holds one decimal digit; a
// character that is no digit, or a position past the end, counts as 0.
// A higher digit at position 0 is a major release (the other positions are
// then not looked at); otherwise the first higher digit at 2, 4 or 6 is an
// update. A lower digit ends nothing, so a line listing an older version can
// still read as an update: the server is trusted to list only newer ones.
void compareVersionLine(const QString& line, const QString& installed, VersionFinding& finding);

// Both lines in turn, each only when it is not empty; the second line's
// update replaces the first's version text.
VersionFinding compareVersionLines(const QString& line1, const QString& line2, const QString& installed);

