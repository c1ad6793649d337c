#include "ui/SavingFinishDlg.h"

#include "platform/DesktopOpen.h"

#include <QMouseEvent>

SavingFinishDlg::SavingFinishDlg(QWidget* parent, QString destPath)
    : QDialog(parent)
    , ptDragOffset(0, 0)
{
    setupUi(this);
    setWindowFlags(Qt::SplashScreen);
    setStyleSheet(QStringLiteral("background-color: midlight;"));
    strDestPath = destPath;
    connect(ViewSavedFiles, &QPushButton::clicked, this, &SavingFinishDlg::ShowDestPath);
}

void SavingFinishDlg::ShowDestPath()
{
    // A folder that has gone meanwhile opens nothing; the window stays.
    platform::openLocalPath(strDestPath);
}

void SavingFinishDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    ptDragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void SavingFinishDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    move(event->globalPosition().toPoint() - ptDragOffset);
    event->accept();
}
