/*
 * Asks what to do with one destination file that already exists. The constructor fills the file
 * name box from the run state's destination path, and the rename box with a proposed free name in
 * the destination folder. It shows the "all" buttons only when the pass has more than one result.
 * Each button writes its answer as a flag in globalState and closes the dialog, and the caller
 * reads those flags once the dialog has closed.
 */
#include "ui/AlreadyExistFileDlg.h"

#include "engine/ConflictNames.h"
#include "engine/ConflictQuestions.h"
#include "state/GlobalState.h"
#include "ui_AlreadyExistFileDlg.h"

AlreadyExistFileDlg::AlreadyExistFileDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AlreadyExistFileDlg)
{
    ui->setupUi(this);
    // CustomizeWindowHint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons, so the question is answered through the dialog's own buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(size());
    ConflictQuestions::ClearFileAnswers();
    connect(ui->OverwriteAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnOverwriteAllButton);
    connect(ui->RenameAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnRenameAllButton);
    connect(ui->RenameBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnRenameButton);
    connect(ui->SkipAllBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnSkipAllButton);
    connect(ui->SkipBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnSkipButton);
    connect(ui->OverwriteBtn, &QPushButton::clicked, this, &AlreadyExistFileDlg::OnWriteButton);
    initConflictDialog();
}

AlreadyExistFileDlg::~AlreadyExistFileDlg()
{
    delete ui;
}

void AlreadyExistFileDlg::initConflictDialog()
{
    const QString& name = globalState.destFilePath;
    const QString& folder = globalState.destFileFolder;
    ui->FileNameText->setText(name);
    // Rename takes whatever the rename box holds when it is clicked, so the proposed name may have
    // been edited by the user.
    ui->RenameFileText->setText(conflictnames::firstFreeName(folder, name, conflictnames::FirstCandidate::Name));
    // A long name shows its start, where "Copy(n)_" tells the names apart.
    ui->FileNameText->setCursorPosition(0);
    ui->RenameFileText->setCursorPosition(0);

    // With a single result in the pass there is no "later file" to answer for.
    const bool oneResult = globalState.resultCount == 1;
    ui->RenameBtn->setVisible(true);
    ui->OverwriteBtn->setVisible(true);
    ui->SkipBtn->setVisible(true);
    // For example, resultCount 3 shows all six buttons, while resultCount 1 shows only Rename,
    // Overwrite and Skip.
    ui->RenameAllBtn->setVisible(!oneResult);
    ui->OverwriteAllBtn->setVisible(!oneResult);
    ui->SkipAllBtn->setVisible(!oneResult);
}

void AlreadyExistFileDlg::OnOverwriteAllButton()
{
    globalState.overwriteAllFiles = 1;
    close();
}

void AlreadyExistFileDlg::OnRenameAllButton()
{
    globalState.renameAllFiles = 1;
    close();
}

void AlreadyExistFileDlg::OnRenameButton()
{
    globalState.renameFileName = ui->RenameFileText->text();
    globalState.renameFile = 1;
    close();
}

void AlreadyExistFileDlg::OnSkipAllButton()
{
    // Skip All also sets skipFile, so the file that raised the question is skipped as well as
    // every later one.
    globalState.skipAllFiles = 1;
    globalState.skipFile = 1;
    close();
}

void AlreadyExistFileDlg::OnSkipButton()
{
    globalState.skipFile = 1;
    close();
}

void AlreadyExistFileDlg::OnWriteButton()
{
    globalState.overwriteFile = 1;
    close();
}
