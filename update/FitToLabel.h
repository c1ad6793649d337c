// Shows a text whole in a word-wrapped label of fixed size, shortening a
// path in it where the whole does not fit.
#pragma once

#include <QString>

class QLabel;

// Sets label's text, as plain text, to before + path + after. Where that
// does not fit the label's box, the path's folder is shortened in its middle
// until it does, its last name kept whole; should even that not do, the path
// as a whole, name included, and only then the text at its end. The label's
// tooltip then holds the whole text; otherwise the tooltip is empty.
void fitToLabel(QLabel& label, const QString& before, const QString& path = QString(),
    const QString& after = QString());
