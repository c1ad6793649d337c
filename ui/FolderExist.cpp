#include "FolderExist.h"

#include "ConflictNames.h"
#include "GlobalState.h"

#include <QFileInfo>

FolderExist::FolderExist()
    : QDialog(nullptr)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    globalState.renameFolder = 0;
    globalState.cancelled = 0;
    setFixedSize(size());
    initConflictDialog();
    connect(RenameBtn, SIGNAL(clicked()), this, SLOT(RenameProc()));
    connect(OverwriteBtn, SIGNAL(clicked()), this, SLOT(OverWriteProc()));
    connect(CancelBtn, SIGNAL(clicked()), this, SLOT(CancelProc()));
}

void FolderExist::initConflictDialog()
{
    const QString& name = globalState.destFolderName;
    FolderNameTxt->setText(name);
    // The lowest free number; only an existing folder takes a number.
    QString proposal;
    for (int n = 1;; ++n) {
        proposal = conflictnames::copyName(n, name);
        if (!QFileInfo(globalState.saveRootFolder + QStringLiteral("//") + proposal + QStringLiteral("//")).isDir())
            break;
    }
    RenameToText->setText(proposal);
}

void FolderExist::RenameProc()
{
    globalState.renameFolder = 1;
    globalState.destFolderName = RenameToText->text();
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
