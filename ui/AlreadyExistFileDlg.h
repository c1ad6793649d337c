#pragma once

#include <QDialog>

namespace Ui {
class AlreadyExistFileDlg;
}

// Asks what to do with one file whose target already exists in the
// destination: rename, overwrite or skip it, or do so for every later file of
// the same save. The answer goes to the run-state record.
class AlreadyExistFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit AlreadyExistFileDlg(QWidget* parent = nullptr);
    ~AlreadyExistFileDlg() override;

public slots:
    void OnOverwriteAllButton();
    void OnRenameAllButton();
    void OnRenameButton();
    void OnSkipAllButton();
    void OnSkipButton();
    void OnWriteButton();

private:
    void initConflictDialog();

    Ui::AlreadyExistFileDlg* ui;
};
