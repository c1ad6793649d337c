// Places the update dialogs in the middle of the desktop, a little higher.
#include "update/CenterOnDesktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint centeredOnDesktop(const QSize& desktop, const QSize& window)
{
    return QPoint((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2 - 50);
}

void centerOnDesktop(QWidget* dialog)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->move(centeredOnDesktop(screen->virtualSize(), dialog->geometry().size()));
}
