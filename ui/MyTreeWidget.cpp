#include "ui/MyTreeWidget.h"

#include <QKeyEvent>

void MyTreeWidget::keyPressEvent(QKeyEvent* event)
{
    // The space key would toggle the current row's check box; it travels on
    // to the parent instead.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void MyTreeWidget::contextMenuEvent(QContextMenuEvent*)
{
}
