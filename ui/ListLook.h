#pragma once

// The look both window lists share: their frame, their font and their check
// indicators.

#include <QFont>

class QTreeWidget;

namespace listlook {

// "Lucida Grande" at 10 points. Where it is missing (Linux desktops) a
// condensed face stands in, so names and dates fit the columns' widths.
QFont font(QFont::Weight weight);

// The shown header, the sunken panel, alternating row colours and names
// elided in their middle.
void setUpFrame(QTreeWidget* list);

// Style sheet giving the lists' check boxes and the window's own check boxes
// the program's indicator pictures.
extern const char* const kIndicators;

} // namespace listlook
