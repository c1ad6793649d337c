#pragma once

// The look both window lists share: their font and their check indicators.

#include <QFont>

namespace listlook {

// "Lucida Grande" at 10 points. Where it is missing (Linux desktops) a
// condensed face stands in, so names and dates fit the columns' widths.
QFont font(bool bold);

// Style sheet giving a list's check boxes the program's indicator pictures.
extern const char* const kIndicators;

} // namespace listlook
