// The update-available dialog: tells what the check found and offers the
// download of an update.
#pragma once

#include "ui_ShowUpdateAvail.h"

#include <QDialog>

// Created by the update checker, its parent, only when an update or a major
// release was found. Update opens the download dialog; Cancel removes the
// version text. Closing only hides it.
class QShowUpdate : public QDialog, public Ui::ShowUpdateAvail {
    Q_OBJECT
public:
    explicit QShowUpdate(QWidget* parent);

private slots:
    void DownloadApp();
    void CancelDownload();

private:
    void fillUpdateMessage();
    void showUpdatePageLink();
};
