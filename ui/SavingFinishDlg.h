#pragma once

// The small frameless window that ends a save: it says the images were saved
// (or how many of them were) and offers to open the folder they went to. It
// has no title bar, so it follows the pointer while the left button is held
// on it.

#include <QDialog>
#include <QPoint>
#include <QString>

#include "ui_SavingFinishDlg.h"

class QMouseEvent;

class SavingFinishDlg : public QDialog, public Ui::SavingFinishDlg {
    Q_OBJECT
public:
    SavingFinishDlg(QWidget* parent, QString destPath);
    ~SavingFinishDlg() override = default;

    // A save that could not write every image it was given says how many it
    // did: "saved of handled images saved." and an information sign instead
    // of the success and its tick.
    void setSavedCount(int saved, int handled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void ShowDestPath();

private:
    QPoint ptDragOffset;
    QString strDestPath;
};
