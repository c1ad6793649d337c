// The folder and file conflict dialogs, and the save steps that show them
// through ConflictDialogs, driven as a user would: find the button by its
// object name and click it. The save steps' own rules are tested in
// tests/engine/save_steps_test.cpp.

#include "ui/AlreadyExistFileDlg.h"
#include "ui/ConflictDialogs.h"
#include "engine/state/GlobalState.h"
#include "engine/SaveFile.h"
#include "tests/support/SaveStepsFixtures.h"
#include "tests/ui/DialogAnswer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

namespace {

using dialoganswer::answerNextDialog;
using testsupport::writeFile;

// Gives "<missing>" when no line edit has that name, so a missing child fails the comparison
// instead of dereferencing null.
QString lineText(QDialog* dialog, const char* name)
{
    auto* edit = dialog->findChild<QLineEdit*>(name);
    return edit ? edit->text() : QStringLiteral("<missing>");
}

// The program's answerer, installed for every test of this file.
class DialogAnswers : public ::testing::Environment {
public:
    // Installs the dialogs before the first test; TearDown installs nullptr so nothing keeps
    // pointing at the member once the environment is gone.
    void SetUp() override { ConflictQuestions::Install(&dialogs); }
    void TearDown() override { ConflictQuestions::Install(nullptr); }

private:
    // Lives as long as the environment object, which is as long as every test in the program.
    ConflictDialogs dialogs;
};
// gtest takes ownership of the environment and calls SetUp before the first test and TearDown
// after the last; the pointer is kept only so the registration runs during static initialisation.
const auto* const dialogAnswers = ::testing::AddGlobalTestEnvironment(new DialogAnswers);

using FolderConflict = testsupport::DestFolderTest;

// Shows the folder dialog through a real conflict and checks its texts, fixed size and layout
// before answering Cancel.
TEST_F(FolderConflict, FormShowsNameProposalAndFixedLook)
{
    // Creating the destination beforehand is what makes the save step meet a conflict and show the
    // dialog at all.
    makeDestination("Holiday_Repaired");
    // The callback inspects the dialog while it is open, before the Cancel button is clicked; seen
    // records that a dialog came, and is checked once the save step has returned.
    auto seen = answerNextDialog(QStringLiteral("CancelBtn"), [](QDialog* dialog) {
        EXPECT_STREQ(dialog->metaObject()->className(), "FolderExist");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Halvora JPEG Repair "));
        EXPECT_EQ(dialog->size(), QSize(360, 200));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::CustomizeWindowHint));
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

// The proposal uses the lowest n whose Copy(n)_ folder is absent: with only Copy(2) present,
// Copy(1) is proposed; with Copy(1) and Copy(2), Copy(3). In these cases a plain file under the
// Copy(1) name leaves that number free.
TEST_F(FolderConflict, ProposalTakesLowestFreeFolderNumber)
{
    struct Case {
        QStringList folders;
        QStringList files;
        QString proposal;
    };
    const QList<Case> cases = {
        {{}, {}, "Copy(1)_Holiday_Repaired"},
        {{"Copy(1)_Holiday_Repaired", "Copy(2)_Holiday_Repaired"}, {}, "Copy(3)_Holiday_Repaired"},
        {{"Copy(2)_Holiday_Repaired"}, {}, "Copy(1)_Holiday_Repaired"},
        {{}, {"Copy(1)_Holiday_Repaired"}, "Copy(1)_Holiday_Repaired"},
    };
    for (const Case& c : cases) {
        // Each case gets its own temporary root, so folders made by an earlier case do not count
        // against the next one.
        QTemporaryDir caseDir;
        useRoot(caseDir.path());
        makeDestination("Holiday_Repaired");
        for (const QString& f : c.folders)
            makeDestination(f);
        for (const QString& f : c.files)
            ASSERT_TRUE(writeFile(root + "/" + f, "x"));
        QString proposal;
        // The returned flag is dropped here; the callback writes the proposal into the local by
        // reference.
        answerNextDialog(QStringLiteral("CancelBtn"),
                         [&](QDialog* dialog) { proposal = lineText(dialog, "RenameToText"); });
        runMakeDestFolder();
        EXPECT_EQ(proposal, c.proposal) << c.folders.join(",").toStdString();
    }
}

// Checks the conflict flags in globalState and the destination each button leaves behind, and that
// only Rename creates the proposed folder.
TEST_F(FolderConflict, AnswersSetTheRecordAndTheDestination)
{
    struct Case {
        QString button;
        int renameFolder, overwriteFolder, cancelled;
        QString destFolderName;
        QString destFolder; // "" = as the caller set it
    };
    // The destFolder column is appended to root, so Rename expects root +
    // "//Copy(1)_Holiday_Repaired//"; an empty column means root + "/Holiday_Repaired/" as set by
    // the caller.
    const QList<Case> cases = {
        {"RenameBtn", 1, 0, 0, "Copy(1)_Holiday_Repaired", "//Copy(1)_Holiday_Repaired//"},
        {"OverwriteBtn", 0, 1, 0, "Holiday_Repaired", "//Holiday_Repaired//"},
        {"CancelBtn", 0, 0, 1, "Holiday_Repaired", ""},
        {"", 0, 0, 0, "Holiday_Repaired", "//Holiday_Repaired//"}, // Escape: no answer
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        // Re-runs the fixture's SetUp so each case in the loop begins as a fresh test would.
        SetUp();
        useRoot(caseDir.path());
        makeDestination("Holiday_Repaired");
        // Stale values prove the dialog overwrites them: even the Escape case, which gives no
        // answer, expects all three flags to be 0.
        globalState.renameFolder = 1; // stale answers of an earlier save
        globalState.cancelled = 1;
        // An empty button name stands for closing with Escape, per the last case.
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
        // Only the Rename answer creates the Copy(1) folder on disk; Overwrite, Cancel and Escape
        // leave it absent.
        EXPECT_EQ(QFileInfo(root + "/Copy(1)_Holiday_Repaired").isDir(), c.button == "RenameBtn");
    }
}

// Sets resultCount to 5 after the base SetUp, so by default the dialogs show their "All" buttons.
class FileConflict : public testsupport::SavePathTest {
protected:
    void SetUp() override
    {
        SavePathTest::SetUp();
        globalState.resultCount = 5;
    }
};

// Over counts 1, 2 and 0 the All buttons are hidden only when the count is exactly 1; zero shows
// them as well.
TEST_F(FileConflict, FormShowsNameProposalAndAllButtonsByResultCount)
{
    put("a.jpg");
    globalState.destFilePath = QStringLiteral("a.jpg");
    for (int count : {1, 2, 0}) {
        // resultCount is a uint16_t, hence the cast from the loop's int.
        globalState.resultCount = uint16_t(count);
        // Built directly, not through ConflictDialogs, and never shown, which is why visibility is
        // checked with isVisibleTo(&dialog).
        AlreadyExistFileDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Halvora JPEG Repair "));
        EXPECT_EQ(dialog.size(), QSize(360, 240));
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(lineText(&dialog, "FileNameText"), QStringLiteral("a.jpg"));
        EXPECT_EQ(lineText(&dialog, "RenameFileText"), QStringLiteral("Copy(1)_a.jpg"));
        for (const char* name : {"RenameBtn", "OverwriteBtn", "SkipBtn"})
            EXPECT_TRUE(dialog.findChild<QPushButton*>(name)->isVisibleTo(&dialog)) << name;
        for (const char* name : {"RenameAllBtn", "OverwriteAllBtn", "SkipAllBtn"})
            EXPECT_EQ(dialog.findChild<QPushButton*>(name)->isVisibleTo(&dialog), count != 1) << name;
        EXPECT_EQ(dialog.findChild<QPushButton*>("SkipAllBtn")->text(), QStringLiteral("Skip All"));
        EXPECT_EQ(dialog.findChild<QPushButton*>("OverwriteAllBtn")->text(), QStringLiteral("Overwrite All"));
        EXPECT_STREQ(dialog.metaObject()->className(), "AlreadyExistFileDlg");
    }
}

// Checks which folder the proposal probes: main images in the destination itself, thumbnails with
// an underscore and a numbered [T] marker in "Thumbnail Repaired/", in either letter case.
TEST_F(FileConflict, ProposalProbesTheRightFolder)
{
    struct Case {
        QStringList present;
        QString name;
        QString proposal;
    };
    const QList<Case> cases = {
        {{"a.jpg"}, "a.jpg", "Copy(1)_a.jpg"},
        {{"a.jpg", "Copy(1)_a.jpg", "Copy(2)_a.jpg"}, "a.jpg", "Copy(3)_a.jpg"},
        {{}, "a.jpg", "a.jpg"},
        // Thumbnails are looked for in "Thumbnail Repaired/", letter case ignored.
        {{"Thumbnail Repaired/a_[t1].jpg"}, "a_[t1].jpg", "Copy(1)_a_[t1].jpg"},
        {{"a_[T2].jpg"}, "a_[T2].jpg", "a_[T2].jpg"},
        // Every numbered thumbnail lives there, not only the first two.
        {{"Thumbnail Repaired/a_[T3].jpg"}, "a_[T3].jpg", "Copy(1)_a_[T3].jpg"},
        {{"a_[T4].jpg"}, "a_[T4].jpg", "a_[T4].jpg"},
        {{"Thumbnail Repaired/a_[t12].jpeg"}, "a_[t12].jpeg", "Copy(1)_a_[t12].jpeg"},
        // Without a number, or without the underscore, it is a main image.
        {{"a_[T].jpg"}, "a_[T].jpg", "Copy(1)_a_[T].jpg"},
        {{"a[T1].jpg"}, "a[T1].jpg", "Copy(1)_a[T1].jpg"},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        // The destination keeps a trailing slash because relative names are appended to it
        // directly, as in dest + "a.jpg".
        useDest(caseDir.path() + "/");
        for (const QString& p : c.present)
            put(p);
        // The dialog reads the conflicting name from globalState.destFilePath when it is
        // constructed, so the value must be set first.
        globalState.destFilePath = c.name;
        AlreadyExistFileDlg dialog;
        EXPECT_EQ(lineText(&dialog, "RenameFileText"), c.proposal) << c.name.toStdString();
    }
}

// A folder named a.jpg does not take the name, so the proposal stays the bare name.
TEST_F(FileConflict, FolderUnderTheNameIsNotTaken)
{
    QDir().mkpath(dest + "a.jpg");
    globalState.destFilePath = QStringLiteral("a.jpg");
    AlreadyExistFileDlg dialog;
    EXPECT_EQ(lineText(&dialog, "RenameFileText"), QStringLiteral("a.jpg"));
}

// Runs each button through the save step and checks the path it returns and the six conflict
// flags; Skip All sets both skip and skipAll.
TEST_F(FileConflict, EachAnswerGivesItsPathAndFlags)
{
    struct Case {
        QString button;
        QString name;
        QString result; // relative to the destination; "-" = empty
        int overwrite, rename, skip, overwriteAll, renameAll, skipAll;
    };
    const QList<Case> cases = {
        {"OverwriteBtn", "a.jpg", "a.jpg", 1, 0, 0, 0, 0, 0},
        {"RenameBtn", "a.jpg", "Copy(1)_a.jpg", 0, 1, 0, 0, 0, 0},
        {"SkipBtn", "a.jpg", "-", 0, 0, 1, 0, 0, 0},
        {"OverwriteAllBtn", "a.jpg", "a.jpg", 0, 0, 0, 1, 0, 0},
        {"RenameAllBtn", "a.jpg", "Copy(1)_a.jpg", 0, 0, 0, 0, 1, 0},
        {"SkipAllBtn", "a.jpg", "-", 0, 0, 1, 0, 0, 1},
        {"", "a.jpg", "a.jpg", 0, 0, 0, 0, 0, 0}, // Escape: the target, overwritten
        {"RenameBtn", "a_[T1].jpg", "Thumbnail Repaired/Copy(1)_a_[T1].jpg", 0, 1, 0, 0, 0, 0},
        {"RenameAllBtn", "a_[T2].jpg", "Thumbnail Repaired/Copy(1)_a_[T2].jpg", 0, 0, 0, 0, 1, 0},
        {"RenameBtn", "a_[T4].jpg", "Thumbnail Repaired/Copy(1)_a_[T4].jpg", 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // globalState is shared across cases, so the answers of the previous case are cleared
        // first.
        testsupport::clearConflictAnswers();
        globalState.overwriteFile = 1; // a stale answer the dialog must clear
        // Names holding "_[T" are placed under "Thumbnail Repaired/", where the save step is
        // expected to meet them.
        const QString folder = c.name.contains("_[T") ? QStringLiteral("Thumbnail Repaired/") : QString();
        put(folder + c.name);
        auto seen = answerNextDialog(c.button);
        // An empty result means the file is skipped; Escape gives the target path itself, with no
        // flag set.
        const QString result = resolve(c.name, folder);
        SCOPED_TRACE((c.button + " " + c.name).toStdString());
        EXPECT_TRUE(*seen);
        EXPECT_EQ(result, c.result == "-" ? QString() : dest + c.result);
        EXPECT_EQ(globalState.overwriteFile, c.overwrite);
        EXPECT_EQ(globalState.renameFile, c.rename);
        EXPECT_EQ(globalState.skipFile, c.skip);
        EXPECT_EQ(globalState.overwriteAllFiles, c.overwriteAll);
        EXPECT_EQ(globalState.renameAllFiles, c.renameAll);
        EXPECT_EQ(globalState.skipAllFiles, c.skipAll);
    }
}

// After a single answer the next file asks again: the second dialog must appear, and after
// Overwrite the rename and skip flags add up to 0.
TEST_F(FileConflict, SingleAnswersAskAgainForTheNextFile)
{
    put("a.jpg");
    put("b.jpg");
    for (const char* first : {"RenameBtn", "OverwriteBtn", "SkipBtn"}) {
        testsupport::clearConflictAnswers();
        auto seen = answerNextDialog(first);
        resolve("a.jpg");
        EXPECT_TRUE(*seen);
        // Reassigned so that seen tracks the second dialog rather than the first.
        seen = answerNextDialog(QStringLiteral("OverwriteBtn"));
        EXPECT_EQ(resolve("b.jpg"), dest + "b.jpg") << first;
        EXPECT_TRUE(*seen) << first;
        EXPECT_EQ(globalState.renameFile + globalState.skipFile, 0) << first;
    }
}

} // namespace
