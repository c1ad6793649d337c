// AlreadyExistFileDlg, the file conflict dialog, as SaveFile::ResolveSavePath
// shows it through ConflictDialogs: its form, the name it proposes and what
// each button answers. The save steps' own rules are tested in
// tests/engine/save_steps_test.cpp.

#include "ui/AlreadyExistFileDlg.h"
#include "engine/ConflictNames.h"
#include "state/GlobalState.h"
#include "tests/support/SaveStepsFixtures.h"
#include "tests/ui/ConflictDialogsInstalled.h"
#include "tests/ui/DialogAnswer.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using conflictdialogstest::lineText;
using dialoganswer::answerNextDialog;

class FileConflict : public testsupport::SavePathTest {
protected:
    void SetUp() override
    {
        SavePathTest::SetUp();
        globalState.resultCount = 5;
    }
};

TEST_F(FileConflict, FormShowsNameProposalAndAllButtonsByResultCount)
{
    put("a.jpg");
    globalState.destFilePath = QStringLiteral("a.jpg");
    // 65,537 results are many, not one: the count holds past sixteen bits.
    for (int count : {1, 2, 0, 65537}) {
        globalState.resultCount = count;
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

TEST_F(FileConflict, ProposalProbesTheRightFolder)
{
    struct Case {
        QString folder; // where the save puts the file, below the destination
        QStringList present;
        QString name;
        QString proposal;
    };
    const QList<Case> cases = {
        {"", {"a.jpg"}, "a.jpg", "Copy(1)_a.jpg"},
        {"", {"a.jpg", "Copy(1)_a.jpg", "Copy(2)_a.jpg"}, "a.jpg", "Copy(3)_a.jpg"},
        {"", {}, "a.jpg", "a.jpg"},
        // A thumbnail is probed in "Thumbnail Repaired/", where the save puts
        // it; its name does not decide.
        {"Thumbnail Repaired/", {"Thumbnail Repaired/a_[t1].jpg"}, "a_[t1].jpg", "Copy(1)_a_[t1].jpg"},
        {"Thumbnail Repaired/", {"a_[T2].jpg"}, "a_[T2].jpg", "a_[T2].jpg"},
        {"Thumbnail Repaired/", {"Thumbnail Repaired/a_[T3].jpg"}, "a_[T3].jpg", "Copy(1)_a_[T3].jpg"},
        // A photo whose own name carries the marker is probed beside the others.
        {"", {"a_[T1].jpg"}, "a_[T1].jpg", "Copy(1)_a_[T1].jpg"},
        {"", {"Thumbnail Repaired/a_[T1].jpg"}, "a_[T1].jpg", "a_[T1].jpg"},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        useDest(caseDir.path() + "/");
        for (const QString& p : c.present)
            put(p);
        globalState.destFilePath = c.name;
        globalState.destFileFolder = dest + c.folder;
        AlreadyExistFileDlg dialog;
        EXPECT_EQ(lineText(&dialog, "RenameFileText"), c.proposal) << (c.folder + c.name).toStdString();
    }
}

// Whatever stands under a name takes it, also what cannot be opened: a
// folder, a link that points nowhere, a file nobody may read. Rename then
// lands on a name where nothing stands.
TEST_F(FileConflict, AnythingStandingUnderANameTakesIt)
{
    QDir().mkpath(dest + "a.jpg");
    ASSERT_TRUE(QFile::link(dest + "nowhere.jpg", dest + "Copy(1)_a.jpg"));
    put("Copy(2)_a.jpg");
    ASSERT_TRUE(QFile::setPermissions(dest + "Copy(2)_a.jpg", QFileDevice::Permissions()));
    globalState.destFilePath = QStringLiteral("a.jpg");
    AlreadyExistFileDlg dialog;
    EXPECT_EQ(lineText(&dialog, "RenameFileText"), QStringLiteral("Copy(3)_a.jpg"));
}

// No copy name can be free when each is too long for the file system: the
// search ends all the same, on a name that a save then refuses.
TEST_F(FileConflict, TheSearchEndsWhenNoNameCanBeFree)
{
    const QString name = QString(250, QLatin1Char('n')) + ".jpg";
    put(name);
    globalState.destFilePath = name;
    AlreadyExistFileDlg dialog;
    EXPECT_EQ(lineText(&dialog, "RenameFileText"), conflictnames::copyName(conflictnames::kMaxCopies, name));
}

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
        testsupport::clearConflictAnswers();
        globalState.overwriteFile = 1; // a stale answer the dialog must clear
        const QString folder = c.name.contains("_[T") ? QStringLiteral("Thumbnail Repaired/") : QString();
        put(folder + c.name);
        auto seen = answerNextDialog(c.button);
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

TEST_F(FileConflict, SingleAnswersAskAgainForTheNextFile)
{
    put("a.jpg");
    put("b.jpg");
    for (const char* first : {"RenameBtn", "OverwriteBtn", "SkipBtn"}) {
        testsupport::clearConflictAnswers();
        auto seen = answerNextDialog(first);
        resolve("a.jpg");
        EXPECT_TRUE(*seen);
        seen = answerNextDialog(QStringLiteral("OverwriteBtn"));
        EXPECT_EQ(resolve("b.jpg"), dest + "b.jpg") << first;
        EXPECT_TRUE(*seen) << first;
        EXPECT_EQ(globalState.renameFile + globalState.skipFile, 0) << first;
    }
}

} // namespace
