#include "AlreadyExistFileDlg.h"

#include "ConflictNames.h"
#include "GlobalState.h"
#include "ui_AlreadyExistFileDlg.h"

AlreadyExistFileDlg::AlreadyExistFileDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AlreadyExistFileDlg)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setFixedSize(size());
    GlobalState& g = globalState;
    g.overwriteFile = 0;
    g.renameFile = 0;
    g.skipFile = 0;
    g.overwriteAllFiles = 0;
    g.renameAllFiles = 0;
    g.skipAllFiles = 0;
    connect(ui->OverwriteAllBtn, SIGNAL(clicked()), this, SLOT(OnOverwriteAllButton()));
    connect(ui->RenameAllBtn, SIGNAL(clicked()), this, SLOT(OnRenameAllButton()));
    connect(ui->RenameBtn, SIGNAL(clicked()), this, SLOT(OnRenameButton()));
    connect(ui->SkipAllBtn, SIGNAL(clicked()), this, SLOT(OnSkipAllButton()));
    connect(ui->SkipBtn, SIGNAL(clicked()), this, SLOT(OnSkipButton()));
    connect(ui->OverwriteBtn, SIGNAL(clicked()), this, SLOT(OnWriteButton()));
    initConflictDialog();
}

AlreadyExistFileDlg::~AlreadyExistFileDlg()
{
    delete ui;
}

void AlreadyExistFileDlg::initConflictDialog()
{
    const QString& name = globalState.destFilePath;
    const QString folder = conflictnames::folderFor(globalState.destFolder, name);
    ui->FileNameText->setText(name);
    ui->RenameFileText->setText(conflictnames::firstFreeFileName(folder, name, folder + name));

    // With a single result in the pass there is no "later file" to answer for.
    const bool oneResult = globalState.resultCount == 1;
    ui->RenameBtn->setVisible(true);
    ui->OverwriteBtn->setVisible(true);
    ui->SkipBtn->setVisible(true);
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
