/*
 * Builds the look both lists share: a font, the frame settings applied to a list, and the style
 * sheet for check indicators.
 */
#include "ui/ListLook.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

namespace listlook {

QFont font(QFont::Weight weight)
{
    QFont font;
    // The families form an ordered fallback: the second is used only where the first is not
    // installed.
    font.setFamilies({QStringLiteral("Lucida Grande"), QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(10);
    font.setWeight(weight);
    return font;
}

void setUpFrame(QTreeWidget* list)
{
    list->header()->show();
    list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    list->setAutoFillBackground(true);
    list->setAlternatingRowColors(true);
    // Long names are cut in the middle, so both ends of a name stay visible.
    list->setTextElideMode(Qt::ElideMiddle);
}

// Each check state maps to a picture in the program's resources; each selector covers list rows
// and plain check boxes alike.
const char* const kIndicators =
    "QTreeView::indicator:checked, QCheckBox::indicator:checked {image: url(:/images/Mark select.png);}"
    "QTreeView::indicator:unchecked, QCheckBox::indicator:unchecked {image: url(:/images/img_UnSelectCheckBox.png);}"
    "QTreeView::indicator:indeterminate, QCheckBox::indicator:indeterminate "
    "{image: url(:/images/img_PartiallyCheckBox.png);}";

} // namespace listlook
