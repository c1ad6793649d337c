#pragma once

// The tree list of both pages of the main window: rows change their check
// boxes only by mouse clicks or by the window's own code, never by the space
// key, and the list offers no context menu.

#include <QTreeWidget>

class MyTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
