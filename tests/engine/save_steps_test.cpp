// The save steps SaveFile::MakeDestFolder and SaveFile::ResolveSavePath, with
// the conflict questions answered by a script in place of the dialogs.

#include "engine/ConflictQuestions.h"
#include "engine/SaveFile.h"
#include "platform/PathBytes.h"
#include "state/GlobalState.h"
#include "tests/support/SaveStepsFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Answers each question the way the dialogs do: the answers of the question
// are cleared, then the script sets its own. Counts the questions asked.
class ScriptedAnswers : public ConflictQuestions {
public:
    std::function<void(GlobalState&)> folderAnswer = [](GlobalState&) {};
    std::function<void(GlobalState&)> fileAnswer = [](GlobalState&) {};
    int folderQuestions = 0;
    int fileQuestions = 0;

    // Installs this object as the answerer for its own lifetime; the destructor removes it. A test
    // that builds no ScriptedAnswers therefore runs with no answerer at all, as the two
    // WithNoAnswerer tests do.
    ScriptedAnswers() { Install(this); }
    ~ScriptedAnswers() override { Install(nullptr); }

    void AskFolderConflict() override
    {
        // The count rises before the script runs, so a question still counts when its script sets
        // no answer.
        ++folderQuestions;
        ClearFolderAnswers();
        folderAnswer(globalState);
    }
    void AskFileConflict() override
    {
        ++fileQuestions;
        ClearFileAnswers();
        fileAnswer(globalState);
    }
};

using MakeDestFolder = testsupport::DestFolderTest;

// With nothing under the name, the folder is made without a question, and destFolder keeps its
// trailing separator.
TEST_F(MakeDestFolder, MissingFolderIsCreatedWithoutAQuestion)
{
    ScriptedAnswers answers;
    runMakeDestFolder();
    EXPECT_EQ(answers.folderQuestions, 0);
    EXPECT_TRUE(QFileInfo(root + "/Holiday_Repaired").isDir());
    EXPECT_EQ(globalState.destFolder, root + "/Holiday_Repaired/");
}

// A plain file under the destination name is not a folder conflict: nothing is asked, and the file
// is left in place rather than replaced by a folder.
TEST_F(MakeDestFolder, PlainFileUnderTheNameAsksNothingAndCreatesNothing)
{
    ASSERT_TRUE(writeFile(root + "/Holiday_Repaired", "x"));
    ScriptedAnswers answers;
    runMakeDestFolder();
    EXPECT_EQ(answers.folderQuestions, 0);
    EXPECT_TRUE(QFileInfo(root + "/Holiday_Repaired").isFile());
}

// A folder whose name is not valid UTF-8 (a Latin-1 byte) is looked at by
// its bytes: one already there is asked about, as any other.
TEST_F(MakeDestFolder, AFolderWhoseNameIsNotValidUtf8IsAskedAbout)
{
    const QByteArray name = "Holiday\xe9_Repaired";
    // Made through its raw bytes, so the name on disk holds the byte itself, whatever QString
    // would make of it.
    ASSERT_EQ(mkdir((platform::pathBytes(root) + "/" + name).constData(), 0700), 0);
    globalState.destFolderName = platform::pathText(name);
    globalState.destFolder = root + "/" + platform::pathText(name) + "/";
    ScriptedAnswers answers;
    answers.folderAnswer = [](GlobalState& g) { g.overwriteFolder = 1; };
    // The path is passed as bytes. Exactly one question shows that the existing folder was found
    // under its non-UTF-8 name, and the overwrite answer lets destFolderMade succeed.
    SaveFile().MakeDestFolder(platform::pathBytes(globalState.destFolder).constData());
    EXPECT_EQ(answers.folderQuestions, 1);
    EXPECT_TRUE(globalState.destFolderMade.succeeded());
    // Removed by the same bytes it was made with.
    rmdir((platform::pathBytes(root) + "/" + name).constData());
}

TEST_F(MakeDestFolder, AnswerSetsTheDestination)
{
    struct Case {
        const char* answer;
        std::function<void(GlobalState&)> script;
        QString destFolder; // "" = as the caller set it
        bool copyMade;
    };
    const QList<Case> cases = {
        {"rename",
         [](GlobalState& g) {
             g.renameFolder = 1;
             g.destFolderName = QStringLiteral("Copy(1)_Holiday_Repaired");
         },
         "//Copy(1)_Holiday_Repaired//", true},
        {"overwrite", [](GlobalState& g) { g.overwriteFolder = 1; }, "//Holiday_Repaired//", false},
        {"cancel", [](GlobalState& g) { g.cancelled = 1; }, "", false},
        {"none", [](GlobalState&) {}, "//Holiday_Repaired//", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QTemporaryDir caseDir;
        // Each case reruns SetUp and moves the root into its own temporary folder, so a Copy(1)
        // folder made by the rename case cannot turn up in a later case.
        SetUp();
        useRoot(caseDir.path());
        makeDestination("Holiday_Repaired");
        // A leftover cancel. The answers are cleared before each script runs, so only the case's
        // own answer decides the outcome.
        globalState.cancelled = 1; // a stale answer of an earlier save
        ScriptedAnswers answers;
        answers.folderAnswer = c.script;
        runMakeDestFolder();
        EXPECT_EQ(answers.folderQuestions, 1);
        // Only rename changes destFolder and makes the new folder; overwrite, cancel and no answer
        // all leave destFolder at root + "/Holiday_Repaired/" with no copy.
        EXPECT_EQ(globalState.destFolder, c.destFolder.isEmpty() ? root + "/Holiday_Repaired/" : root + c.destFolder);
        EXPECT_EQ(QFileInfo(root + "/Copy(1)_Holiday_Repaired").isDir(), c.copyMade);
    }
}

// A folder that cannot be made is kept with its reason, for the save pass to
// name every image with it: whether it was to be made at once or after a
// Rename.
TEST_F(MakeDestFolder, AFolderThatCannotBeMadeIsKeptWithItsReason)
{
    for (bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "after a rename" : "at once");
        QTemporaryDir caseDir;
        SetUp();
        useRoot(caseDir.path());
        // A plain file named "taken" blocks the folder. Both routes keep ENOTDIR in
        // destFolderMade, and the file's contents stay untouched.
        ASSERT_TRUE(writeFile(root + "/taken", "a file"));
        ScriptedAnswers answers;
        if (renamed) {
            makeDestination("Holiday_Repaired");
            answers.folderAnswer = [](GlobalState& g) {
                g.renameFolder = 1;
                g.destFolderName = QStringLiteral("taken");
            };
        } else {
            // The at-once route sets the destination straight to the blocked name, with no folder
            // conflict to ask about.
            globalState.destFolder = root + "/taken/";
        }
        runMakeDestFolder();
        EXPECT_EQ(globalState.destFolderMade.error, ENOTDIR);
        EXPECT_EQ(readFile(root + "/taken"), "a file");
    }
}

TEST_F(MakeDestFolder, WithNoAnswererTheSaveIsCancelled)
{
    // No ScriptedAnswers is built here, so the conflict finds no answerer.
    QDir().mkpath(root + "/Holiday_Repaired");
    // A stale rename answer. The expectations show it is cleared, the save is marked cancelled,
    // and destFolder keeps the name as set.
    globalState.renameFolder = 1;
    runMakeDestFolder();
    EXPECT_EQ(globalState.cancelled, 1);
    EXPECT_EQ(globalState.renameFolder, 0);
    EXPECT_EQ(globalState.destFolder, root + "/Holiday_Repaired/");
}

using ResolveSavePath = testsupport::SavePathTest;

TEST_F(ResolveSavePath, TargetThatDoesNotExistIsReturnedWithoutAQuestion)
{
    ScriptedAnswers answers;
    // dest already ends with a separator, so the result is dest and the name joined directly.
    EXPECT_EQ(resolve("new.jpg"), dest + "new.jpg");
    EXPECT_EQ(answers.fileQuestions, 0);
}

TEST_F(ResolveSavePath, EachAnswerGivesItsPath)
{
    struct Case {
        const char* answer;
        std::function<void(GlobalState&)> script;
        QString result; // relative to the destination; "-" = empty
    };
    const QList<Case> cases = {
        {"overwrite", [](GlobalState& g) { g.overwriteFile = 1; }, "a.jpg"},
        {"rename",
         [](GlobalState& g) {
             g.renameFile = 1;
             g.renameFileName = QStringLiteral("Copy(1)_a.jpg");
         },
         "Copy(1)_a.jpg"},
        {"skip", [](GlobalState& g) { g.skipFile = 1; }, "-"},
        {"overwrite all", [](GlobalState& g) { g.overwriteAllFiles = 1; }, "a.jpg"},
        {"rename all", [](GlobalState& g) { g.renameAllFiles = 1; }, "Copy(1)_a.jpg"},
        {"skip all",
         [](GlobalState& g) {
             g.skipAllFiles = 1;
             g.skipFile = 1;
         },
         "-"},
        {"none", [](GlobalState&) {}, "a.jpg"},
    };
    put("a.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The all-answers persist across calls, as AllAnswersHoldForTheRestOfTheSave shows.
        // Without this clear, an earlier case's all-answer would stop the question in the next
        // case.
        testsupport::clearConflictAnswers();
        ScriptedAnswers answers;
        answers.fileAnswer = c.script;
        EXPECT_EQ(resolve("a.jpg"), c.result == "-" ? QString() : dest + c.result);
        EXPECT_EQ(answers.fileQuestions, 1);
    }
}

// Typed names keep their suffix only when it is .jpg or .jpeg in all-lowercase or all-uppercase.
// Any other name gets ".jpg" appended: "photo.Jpg" becomes "photo.Jpg.jpg", "photo." becomes
// "photo..jpg" and an empty name becomes ".jpg".
TEST_F(ResolveSavePath, TypedNamesGetJpegSuffixAndTheirFolder)
{
    // folder: where the save puts the file; the names never decide it.
    struct Case {
        QString name;
        QString folder;
        QString typed;
        QString result;
    };
    const QList<Case> cases = {
        {"a.jpg", "", "photo", "photo.jpg"},
        {"a.jpg", "", "photo.JPEG", "photo.JPEG"},
        {"a.jpg", "", "photo.jpg", "photo.jpg"},
        {"a.jpg", "", "photo.jpeg", "photo.jpeg"},
        {"a.jpg", "", "photo.JPG", "photo.JPG"},
        {"a.jpg", "", "photo.Jpg", "photo.Jpg.jpg"},
        {"a.jpg", "", "photo.", "photo..jpg"},
        {"a.jpg", "", ".jpg", ".jpg.jpg"},
        {"a.jpg", "", "photojpg", "photojpg.jpg"},
        {"a.jpg", "", "", ".jpg"},
        {"a_[T1].jpg", "Thumbnail Repaired/", "photo_[t2].jpg", "Thumbnail Repaired/photo_[t2].jpg"},
        {"a_[T1].jpg", "Thumbnail Repaired/", "other.jpg", "Thumbnail Repaired/other.jpg"},
        // A photo whose own name carries the marker stays beside the others.
        {"b_[T1].jpg", "", "Copy(1)_b_[T1].jpg", "Copy(1)_b_[T1].jpg"},
    };
    put("a.jpg");
    put("b_[T1].jpg");
    put("Thumbnail Repaired/a_[T1].jpg");
    ScriptedAnswers answers;
    for (const Case& c : cases) {
        // The script captures c by reference and is replaced in every pass, so each question
        // receives the current case's typed name.
        answers.fileAnswer = [&](GlobalState& g) {
            g.renameFile = 1;
            g.renameFileName = c.typed;
        };
        const QString result = resolve(c.name, c.folder);
        EXPECT_EQ(result, dest + c.result) << c.typed.toStdString();
        // destFilePath holds only the last path part. "Thumbnail Repaired/photo_[t2].jpg" yields
        // "photo_[t2].jpg".
        EXPECT_EQ(globalState.destFilePath, c.result.section('/', -1));
    }
}

TEST_F(ResolveSavePath, AllAnswersHoldForTheRestOfTheSave)
{
    put("a.jpg");
    // With Copy(1)_a.jpg already taken, the rename of a.jpg moves on to number 2.
    put("Copy(1)_a.jpg");
    put("b.jpg");
    ScriptedAnswers answers;
    answers.fileAnswer = [](GlobalState& g) { g.renameAllFiles = 1; };
    EXPECT_EQ(resolve("a.jpg"), dest + "Copy(2)_a.jpg");
    EXPECT_EQ(globalState.destFilePath, QStringLiteral("Copy(2)_a.jpg"));
    EXPECT_EQ(resolve("b.jpg"), dest + "Copy(1)_b.jpg"); // numbers restart per file
    EXPECT_EQ(resolve("c.jpg"), dest + "c.jpg");          // not present
    // One question across three targets: after rename-all, later conflicts are settled without
    // asking.
    EXPECT_EQ(answers.fileQuestions, 1);

    // Clearing the answers and the count between phases stops rename-all from governing the
    // skip-all phase.
    testsupport::clearConflictAnswers();
    answers.fileQuestions = 0;
    answers.fileAnswer = [](GlobalState& g) { g.skipAllFiles = g.skipFile = 1; };
    // After skip-all, each existing target resolves to an empty path, while the missing c.jpg
    // still resolves to its own path.
    EXPECT_EQ(resolve("a.jpg"), QString());
    EXPECT_EQ(resolve("b.jpg"), QString());
    EXPECT_EQ(resolve("c.jpg"), dest + "c.jpg");
    EXPECT_EQ(answers.fileQuestions, 1);

    testsupport::clearConflictAnswers();
    answers.fileQuestions = 0;
    answers.fileAnswer = [](GlobalState& g) { g.overwriteAllFiles = 1; };
    EXPECT_EQ(resolve("a.jpg"), dest + "a.jpg");
    EXPECT_EQ(resolve("b.jpg"), dest + "b.jpg");
    EXPECT_EQ(answers.fileQuestions, 1);
}

TEST_F(ResolveSavePath, WithNoAnswererAnExistingFileIsSkipped)
{
    put("a.jpg");
    // A stale overwrite answer. With no answerer it is cleared and skipFile is set, so the
    // existing file is skipped, while b.jpg, which is not present, still gets its path.
    globalState.overwriteFile = 1;
    EXPECT_EQ(resolve("a.jpg"), QString());
    EXPECT_EQ(globalState.skipFile, 1);
    EXPECT_EQ(globalState.overwriteFile, 0);
    EXPECT_EQ(resolve("b.jpg"), dest + "b.jpg");
}

} // namespace
