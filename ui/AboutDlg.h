#pragma once

// The about box: the product's name and version, the computer's name, the
// operating system's name and version, the support link and a button that
// opens the licence document.

#include <QDialog>

#include "ui_AboutDlg.h"

class AboutDlg : public QDialog, public Ui::AboutDialog {
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* parent);

private slots:
    void OpenLicense();

private:
    void fillSystemInformation();
    void showSupportLink();
};
