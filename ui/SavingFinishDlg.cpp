#include "ui/SavingFinishDlg.h"

#include "ui/WindowMessages.h"

#include <QMouseEvent>
#include <QPixmap>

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

void SavingFinishDlg::setSavedCount(int saved, int handled)
{
    if (saved == handled)
        return;
    // The count is set in the same type as the success it stands in for,
    // beside the messages' information sign instead of the tick.
    label_2->setPixmap(QPixmap(QStringLiteral(":/images/info.png")));
    const QString words = tr("%1 of %2 images saved.").arg(saved).arg(handled);
    label->setText(QStringLiteral("<p style=\"margin:0px;\"><span style=\"font-family:'Lucida Grande'; "
                                  "font-size:9pt; font-weight:600;\">%1</span></p>")
                       .arg(words.toHtmlEscaped()));
}

void SavingFinishDlg::ShowDestPath()
{
    // The window stays whatever happens; a folder that has gone meanwhile,
    // or no program to show it, is said, not passed over in silence.
    windowmessages::openOrExplain(strDestPath, tr("The folder could not be found:\n%1"),
        tr("No program was found to open the folder.\nOpen it in your file manager:\n%1"));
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
