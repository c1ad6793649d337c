#include "ui/SavingFinishDlg.h"

#include "platform/DesktopOpen.h"

#include <QMouseEvent>

SavingFinishDlg::SavingFinishDlg(QWidget* parent, QString destPath)
    : QDialog(parent)
    , ptDragOffset(0, 0)
{
    setupUi(this);
    setWindowFlags(Qt::SplashScreen);
    // A palette role is named palette(midlight) in a style sheet; a bare
    // "midlight" is no colour and would leave the sheet without effect. The
    // selector keeps the buttons in their own look.
    setStyleSheet(QStringLiteral("SavingFinishDlg { background-color: palette(midlight); }"));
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
