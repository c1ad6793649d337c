#include "ui/ListLook.h"

#include <QStringList>

namespace listlook {

QFont font(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Grande"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(10);
    font.setBold(bold);
    return font;
}

const char* const kIndicators =
    "QTreeView::indicator:checked {image: url(:/images/Mark select.png);}"
    "QTreeView::indicator:unchecked {image: url(:/images/img_UnSelectCheckBox.png);}"
    "QTreeView::indicator:indeterminate {image: url(:/images/img_PartiallyCheckBox.png);}";

} // namespace listlook
