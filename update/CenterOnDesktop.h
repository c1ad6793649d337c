// Places the update dialogs in the middle of the desktop, a little higher.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// Top-left corner for a window of the given size: centred on the desktop,
// 50 pixels above the middle. Negative on a desktop smaller than the window.
QPoint centeredOnDesktop(const QSize& desktop, const QSize& window);

// Moves the dialog there, on the whole desktop across all screens.
void centerOnDesktop(QWidget* dialog);
