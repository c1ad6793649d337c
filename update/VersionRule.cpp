// The rule that compares the version text's lines with the installed version.
#include "update/VersionRule.h"

namespace {

int digitAt(const QString& text, int position)
{
    if (position >= text.size())
        return 0;
    // One character at a time, so "10" at a position is read as its digit 1; toInt gives 0 for a
    // non-digit.
    return QString(text.at(position)).toInt(nullptr, 10);
}

} // namespace

void compareVersionLine(const QString& line, const QString& installed, VersionFinding& finding)
{
    if (digitAt(line, 0) > digitAt(installed, 0)) {
        finding.majorUpdateAvailable = true;
        return;
    }
    for (int position : {2, 4, 6}) {
        if (digitAt(line, position) > digitAt(installed, position)) {
            finding.updateAvailable = true;
            finding.newVersionText = line;
            return;
        }
    }
}

VersionFinding compareVersionLines(const QString& line1, const QString& line2, const QString& installed)
{
    VersionFinding finding;
    // A major release found in line1 does not stop line2 from being compared, so both flags can
    // end up set.
    if (!line1.isEmpty())
        compareVersionLine(line1, installed, finding);
    if (!line2.isEmpty())
        compareVersionLine(line2, installed, finding);
    return finding;
}
