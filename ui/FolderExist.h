#pragma once

#include <QDialog>

namespace Ui {
class Dialog;
}

// Asks what to do when the save's destination folder already exists: save
// into a fresh "Copy(n)_" folder, write into the existing one, or save
// nothing. The answer goes to the run-state record; the result code is unused.
class FolderExist : public QDialog {
    Q_OBJECT
public:
    FolderExist();
    ~FolderExist() override;

public slots:
    void RenameProc();
    void OverWriteProc();
    void CancelProc();

private:
    void initConflictDialog();

    Ui::Dialog* ui;
};
