// FolderExist, the folder conflict dialog, as SaveFile::MakeDestFolder shows
// it through ConflictDialogs: its form, the name it proposes and what each
// button answers.

#include "state/GlobalState.h"
#include "tests/support/SaveStepsFixtures.h"
#include "tests/ui/ConflictDialogsInstalled.h"
#include "tests/ui/DialogAnswer.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using conflictdialogstest::lineText;
using dialoganswer::answerNextDialog;
using testsupport::writeFile;

using FolderConflict = testsupport::DestFolderTest;

// Triggers the folder dialog through a real conflict and checks its class, texts, fixed size and
// button row before cancelling.
TEST_F(FolderConflict, FormShowsNameProposalAndFixedLook)
{
    makeDestination("Holiday_Repaired");
    // The inspection runs while the dialog is open; only afterwards is Cancel clicked and the
    // dialog recorded as seen.
    auto seen = answerNextDialog(QStringLiteral("CancelBtn"), [](QDialog* dialog) {
        EXPECT_STREQ(dialog->metaObject()->className(), "FolderExist");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Halvora JPEG Repair "));
        EXPECT_EQ(dialog->size(), QSize(360, 200));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
        // The close button is turned off, so only the three buttons or Escape end the dialog.
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(lineText(dialog, "FolderNameTxt"), QStringLiteral("Holiday_Repaired"));
        EXPECT_EQ(lineText(dialog, "RenameToText"), QStringLiteral("Copy(1)_Holiday_Repaired"));
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("FolderNameTxt")->isReadOnly());
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("RenameToText")->isReadOnly());
        EXPECT_EQ(dialog->findChild<QLabel*>("label")->text(), QStringLiteral("Folder Name : "));
        EXPECT_EQ(dialog->findChild<QLabel*>("label_2")->text(), QStringLiteral("Rename to : "));
        EXPECT_EQ(dialog->findChild<QPushButton*>("RenameBtn")->text(), QStringLiteral("Rename"));
        EXPECT_EQ(dialog->findChild<QPushButton*>("OverwriteBtn")->text(), QStringLiteral("Overwrite"));
        EXPECT_EQ(dialog->findChild<QPushButton*>("CancelBtn")->text(), QStringLiteral("Cancel"));
        // The three buttons stand in one row, all of one size.
        const int rowLeft[] = {10, 130, 250};
        int i = 0;
        for (const char* button : {"RenameBtn", "OverwriteBtn", "CancelBtn"})
            EXPECT_EQ(dialog->findChild<QPushButton*>(button)->geometry(), QRect(rowLeft[i++], 160, 101, 27)) << button;
    });
    runMakeDestFolder();
    EXPECT_TRUE(*seen);
}

// Checks the proposed folder name against what already occupies each Copy(n) name: folders, files
// and dangling links.
TEST_F(FolderConflict, ProposalTakesLowestFreeFolderNumber)
{
    struct Case {
        QStringList folders;
        QStringList files;
        QString proposal;
        // Defaults to empty, so cases written without links need no fourth field.
        QStringList links = {}; // each pointing nowhere
    };
    const QList<Case> cases = {
        {{}, {}, "Copy(1)_Holiday_Repaired"},
        {{"Copy(1)_Holiday_Repaired", "Copy(2)_Holiday_Repaired"}, {}, "Copy(3)_Holiday_Repaired"},
        {{"Copy(2)_Holiday_Repaired"}, {}, "Copy(1)_Holiday_Repaired"},
        // A file under a name takes it as a folder does: no folder could be
        // made there.
        {{}, {"Copy(1)_Holiday_Repaired"}, "Copy(2)_Holiday_Repaired"},
        {{}, {}, "Copy(2)_Holiday_Repaired", {"Copy(1)_Holiday_Repaired"}},
    };
    for (const Case& c : cases) {
        // A fresh root per case keeps one case's folders, files and links from affecting the next.
        QTemporaryDir caseDir;
        useRoot(caseDir.path());
        makeDestination("Holiday_Repaired");
        for (const QString& f : c.folders)
            makeDestination(f);
        for (const QString& f : c.files)
            ASSERT_TRUE(writeFile(root + "/" + f, "x"));
        for (const QString& l : c.links)
            ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/" + l));
        QString proposal;
        answerNextDialog(QStringLiteral("CancelBtn"),
                         [&](QDialog* dialog) { proposal = lineText(dialog, "RenameToText"); });
        runMakeDestFolder();
        // The failure message lists only the folders of the case.
        EXPECT_EQ(proposal, c.proposal) << c.folders.join(",").toStdString();
    }
}

// Checks the flags and destination left by each answer, and that the Copy(1) folder appears only
// after Rename.
TEST_F(FolderConflict, AnswersSetTheRecordAndTheDestination)
{
    struct Case {
        QString button;
        int renameFolder, overwriteFolder, cancelled;
        QString destFolderName;
        QString destFolder; // "" = as the caller set it
    };
    // For Rename the expected path is root + "//Copy(1)_Holiday_Repaired//"; Cancel keeps the path
    // the caller set, root + "/Holiday_Repaired/".
    const QList<Case> cases = {
        {"RenameBtn", 1, 0, 0, "Copy(1)_Holiday_Repaired", "//Copy(1)_Holiday_Repaired//"},
        {"OverwriteBtn", 0, 1, 0, "Holiday_Repaired", "//Holiday_Repaired//"},
        {"CancelBtn", 0, 0, 1, "Holiday_Repaired", ""},
        {"", 0, 0, 0, "Holiday_Repaired", "//Holiday_Repaired//"}, // Escape: no answer
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        // Runs the fixture's SetUp again so every loop pass starts from the same state.
        SetUp();
        useRoot(caseDir.path());
        makeDestination("Holiday_Repaired");
        // Seeded with stale answers; each case must leave exactly its own flags, and Escape must
        // leave all three at 0.
        globalState.renameFolder = 1; // stale answers of an earlier save
        globalState.cancelled = 1;
        auto seen = answerNextDialog(c.button);
        runMakeDestFolder();
        SCOPED_TRACE(c.button.toStdString());
        EXPECT_TRUE(*seen);
        EXPECT_EQ(globalState.renameFolder, c.renameFolder);
        EXPECT_EQ(globalState.overwriteFolder, c.overwriteFolder);
        EXPECT_EQ(globalState.cancelled, c.cancelled);
        EXPECT_EQ(globalState.destFolderName, c.destFolderName);
        const QString expected = c.destFolder.isEmpty() ? root + "/Holiday_Repaired/" : root + c.destFolder;
        EXPECT_EQ(globalState.destFolder, expected);
        // Only the Rename answer makes the proposed folder on disk.
        EXPECT_EQ(QFileInfo(root + "/Copy(1)_Holiday_Repaired").isDir(), c.button == "RenameBtn");
    }
}

} // namespace
