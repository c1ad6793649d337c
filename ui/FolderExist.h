#pragma once

#include <QDialog>

#include "ui_FolderExist.h"

// Asks what to do when the save's destination folder already exists: save
// into a fresh "Copy(n)_" folder, write into the existing one, or save
// nothing. The answer goes to the run-state record; the result code is unused.
class FolderExist : public QDialog, public Ui::Dialog {
    Q_OBJECT
public:
    FolderExist();

public slots:
    void RenameProc();
    void OverWriteProc();
    void CancelProc();

private:
    void initConflictDialog();
};
