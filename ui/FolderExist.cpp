#include "ui/FolderExist.h"

#include "engine/ConflictNames.h"
#include "engine/ConflictQuestions.h"
#include "state/GlobalState.h"
#include "ui_FolderExist.h"

FolderExist::FolderExist()
    : QDialog(nullptr)
    , ui(new Ui::Dialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    ConflictQuestions::ClearFolderAnswers();
    setFixedSize(size());
    initConflictDialog();
    connect(ui->RenameBtn, &QPushButton::clicked, this, &FolderExist::RenameProc);
    connect(ui->OverwriteBtn, &QPushButton::clicked, this, &FolderExist::OverWriteProc);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &FolderExist::CancelProc);
}

FolderExist::~FolderExist()
{
    delete ui;
}

void FolderExist::initConflictDialog()
{
    const QString& name = globalState.destFolderName;
    ui->FolderNameTxt->setText(name);
    // The lowest free number: a name that a file or a link stands under
    // cannot become the new folder either.
    ui->RenameToText->setText(conflictnames::firstFreeName(
        globalState.saveRootFolder + QLatin1Char('/'), name, conflictnames::FirstCandidate::FirstCopy));
    // A long name shows its start, where the names differ, not its end.
    ui->FolderNameTxt->setCursorPosition(0);
    ui->RenameToText->setCursorPosition(0);
}

void FolderExist::RenameProc()
{
    globalState.renameFolder = 1;
    globalState.destFolderName = ui->RenameToText->text();
    close();
}

void FolderExist::OverWriteProc()
{
    globalState.renameFolder = 0;
    globalState.overwriteFolder = 1;
    close();
}

void FolderExist::CancelProc()
{
    globalState.cancelled = 1;
    close();
}
