// The save pass as the window runs it: the folder chooser's answer, the
// destination folder and its conflicts, every file answer, the copies with
// their thumbnails, the rows and the finished dialog, and copies that fail.

#include "engine/RepairSource.h"
#include "state/GlobalState.h"
#include "platform/DesktopOpen.h"
#include "tests/support/DesktopStandIn.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/ui/DialogAnswer.h"
#include "tests/ui/ConflictWindowTest.h"
#include "tests/ui/WindowHarness.h"
#include "ui/ConflictDialogs.h"
#include "ui/ListColumns.h"
#include "ui/RepairRows.h"
#include "ui/TreeRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>

namespace {

using dialoganswer::answerDialogs;
using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::readFile;
using testsupport::withSegments;
using testsupport::writeFile;
using windowtest::ConflictWindowTest;
using windowtest::WindowTest;

// A click on row, and the size of the picture the preview then shows.
QSize previewSize(BrowseRepairDlg& w, QTreeWidgetItem* row)
{
    using T = BrowseRepairDlgTest;
    emit T::repairList(w)->itemClicked(row, 0);
    for (QGraphicsItem* item : T::form(w).graphicsView->scene()->items())
        if (auto* picture = dynamic_cast<QGraphicsPixmapItem*>(item))
            return picture->pixmap().size();
    return QSize();
}

// The images of one repaired photo with a thumbnail, one with four and an
// invalid one, as the work folder holds them after the pass.
const QStringList kMainImages = {"photo.jpg", "four.jpg"};
const QStringList kThumbnails = {"photo_[T1].jpg", "four_[T1].jpg", "four_[T2].jpg", "four_[T3].jpg", "four_[T4].jpg"};

// What the finished dialog says after a save that wrote saved of the handled
// images.
QString savedOf(int saved, int handled)
{
    return QStringLiteral("%1 of %2 images saved.").arg(saved).arg(handled);
}

// The message that names the images a save did not save: its heading, then
// "name: why" for each, in the order of the rows.
const QString kNotSavedHeading = "These images were not saved:";
QString notSavedMessage(const QStringList& lines)
{
    return (QStringList {kNotSavedHeading} + lines).join('\n');
}
// Each name with one reason.
QStringList eachWith(const QStringList& names, const QString& why)
{
    QStringList lines;
    for (const QString& name : names)
        lines << name + ": " + why;
    return lines;
}
const QString kLeftAsItWas = "left as it was: a file of this name is already in the folder";
const QString kSkipped = "skipped, as you answered";

// The texts of the message boxes shown, one after the other, to compare.
std::string messages(const QStringList& shown)
{
    return shown.join("\n--\n").toStdString();
}

// Inspects each dialog of a save: keeps what the finished dialog says, as
// plain text, in said.
std::function<void(QDialog*)> finishedSays(QString& said)
{
    return [&said](QDialog* dialog) {
        if (dialog->objectName() == "SavingFinishDlg") {
            QTextDocument text;
            text.setHtml(dialog->findChild<QLabel*>("label")->text());
            said = text.toPlainText();
        }
    };
}

class SavePass : public ConflictWindowTest {
protected:
    void SetUp() override
    {
        ConflictWindowTest::SetUp();
        ASSERT_TRUE(destination.isValid());
        root = destination.path();

        const QString holiday = folder("Holiday");
        const QByteArray small = encodeJpeg(16, 12, 80);
        ASSERT_TRUE(writeFile(holiday + "photo.jpg", withSegments(encodeJpeg(320, 240), {appSegment(0xE1, {small})})));
        ASSERT_TRUE(writeFile(holiday + "four.jpg",
            withSegments(encodeJpeg(64, 48),
                {appSegment(0xE1, {small}),
                    appSegment(0xED, {encodeJpeg(24, 18, 80), encodeJpeg(8, 8, 80), encodeJpeg(8, 16, 80)})})));
        ASSERT_TRUE(writeFile(holiday + "broken.jpg", QByteArray()));
        w.show();
        start(w, {holiday + "photo.jpg", holiday + "four.jpg", holiday + "broken.jpg"});
        finishPass(w);
        shown.clear();
        ASSERT_EQ(globalState.workFolderName, QStringLiteral("Holiday_Repaired"));
        for (const QString& name : kMainImages)
            ASSERT_TRUE(QFile::exists(globalState.workFolder + name)) << name.toStdString();
        for (const QString& name : kThumbnails)
            ASSERT_TRUE(QFile::exists(globalState.workFolder + "Thumbnail Repaired/" + name)) << name.toStdString();
    }
    // The save button's click, with the chooser answering chosen and the
    // modal dialogs answered by buttons in turn.
    std::shared_ptr<dialoganswer::Script> save(const QString& chosen, const QStringList& buttons,
                                               std::function<void(QDialog*)> inspect = {})
    {
        const platform::StandIn chooser(filechooser::existingFolder, [chosen](auto&&...) { return chosen; });
        auto script = answerDialogs(buttons, inspect);
        w.SaveImage();
        return script;
    }

    // The bytes the pass left in the work folder for a row's name.
    QByteArray repaired(const QString& name) const
    {
        return readFile(globalState.workFolder + subfolder(name) + name);
    }
    static QString subfolder(const QString& name)
    {
        return name.contains("_[T") ? QStringLiteral("Thumbnail Repaired/") : QString();
    }
    // Every file below folder, relative to it, sorted.
    static QStringList filesBelow(const QString& folder)
    {
        QStringList found;
        for (const QString& file : testsupport::filesBelow(folder))
            found << QDir(folder).relativeFilePath(file);
        found.sort();
        return found;
    }
    // Checks only the rows of these names.
    void checkOnly(const QStringList& names)
    {
        treerows::forEach(T::repairList(w), [&](QTreeWidgetItem* row) {
            row->setCheckState(0, names.contains(row->text(0)) ? Qt::Checked : Qt::Unchecked);
        });
    }
    int checkedRows()
    {
        int count = 0;
        treerows::forEach(T::repairList(w), [&](QTreeWidgetItem* row) { count += row->checkState(0) == Qt::Checked; });
        return count;
    }

    BrowseRepairDlg w;
    QTemporaryDir destination;
    QString root;
    testsupport::DesktopStandIn desktop;
};

TEST_F(SavePass, IntoANewFolderCopiesEveryCheckedImageAndItsThumbnails)
{
    Ui::Q_Dialog& f = T::form(w);
    QString said;
    auto script = save(root, {"OkButton"}, [&said](QDialog* dialog) {
        finishedSays(said)(dialog);
        if (dialog->objectName() == "SavingFinishDlg")
            QTest::mouseClick(dialog->findChild<QPushButton*>("ViewSavedFiles"), Qt::LeftButton);
    });

    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"})) << "no conflict dialog for a new folder";
    EXPECT_EQ(said, QStringLiteral("Image(s) saved successfully."));
    const QString saved = root + "/Holiday_Repaired/";
    QStringList expected = kMainImages;
    for (const QString& name : kThumbnails)
        expected << "Thumbnail Repaired/" + name;
    expected.sort();
    EXPECT_EQ(filesBelow(saved), expected);
    for (const QString& name : kMainImages + kThumbnails)
        EXPECT_EQ(readFile(saved + subfolder(name) + name), repaired(name)) << name.toStdString();

    EXPECT_EQ(globalState.savedCount, 7);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    ASSERT_FALSE(desktop.opened.isEmpty());
    EXPECT_EQ(desktop.opened.first().toLocalFile(), QDir::cleanPath(saved));
    EXPECT_EQ(checkedRows(), 0);
    EXPECT_EQ(f.checkBox1_2->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.SaveRepairBtn->isVisible());
    EXPECT_FALSE(f.SaveRepairBtn->isEnabled());
    EXPECT_EQ(globalState.overwriteFolder, 0);
    EXPECT_EQ(globalState.chosenFolder, root);
}

TEST_F(SavePass, ChooserClosedOrNothingCheckedSavesNothing)
{
    auto script = save(QString(), {"OkButton"});
    QTest::qWait(30);
    EXPECT_TRUE(script->met.isEmpty());
    EXPECT_TRUE(filesBelow(root).isEmpty());
    EXPECT_EQ(checkedRows(), 7) << "every row but the invalid file's, as the pass left them";

    checkOnly({});
    script = save(root, {"OkButton"});
    QTest::qWait(30);
    EXPECT_TRUE(script->met.isEmpty()) << "no finished dialog when no row was handled";
    EXPECT_TRUE(QFileInfo(root + "/Holiday_Repaired/Thumbnail Repaired").isDir());
    EXPECT_TRUE(filesBelow(root).isEmpty());
    EXPECT_EQ(globalState.savedCount, 0);
}

TEST_F(SavePass, HiddenThumbnailsAreNeitherCopiedNorCounted)
{
    T::form(w).ThumbChkbx->click(); // hides the thumbnail rows
    save(root, {"OkButton"});
    EXPECT_EQ(filesBelow(root + "/Holiday_Repaired"), QStringList({"four.jpg", "photo.jpg"}));
    EXPECT_EQ(globalState.savedCount, 2);
    EXPECT_EQ(checkedRows(), 0) << "hidden rows are unchecked too";
}

TEST_F(SavePass, ExistingFolderRenameOverwriteOrCancel)
{
    struct Case {
        QString button;
        QString savedIn;   // relative to the chosen folder; "" = nothing saved
        QString finishedAt; // the folder the finished dialog opens
    };
    const QList<Case> cases = {
        {"RenameBtn", "Copy(1)_Holiday_Repaired/Holiday_Repaired/", "Copy(1)_Holiday_Repaired"},
        {"OverwriteBtn", "Holiday_Repaired/", "Holiday_Repaired"},
        {"CancelBtn", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        QTemporaryDir caseRoot;
        const QString chosen = caseRoot.path();
        ASSERT_TRUE(QDir().mkpath(chosen + "/Holiday_Repaired"));
        ASSERT_TRUE(writeFile(chosen + "/Holiday_Repaired/notes.txt", "mine"));
        treerows::setAll(T::repairList(w), Qt::Checked);
        T::form(w).SaveRepairBtn->setEnabled(true);
        desktop.opened.clear();
        shown.clear();

        auto script = save(chosen, {c.button, "OkButton"}, [](QDialog* dialog) {
            if (dialog->objectName() == "SavingFinishDlg")
                QTest::mouseClick(dialog->findChild<QPushButton*>("ViewSavedFiles"), Qt::LeftButton);
        });
        QTest::qWait(30);
        EXPECT_EQ(readFile(chosen + "/Holiday_Repaired/notes.txt"), "mine");
        if (c.savedIn.isEmpty()) {
            EXPECT_EQ(script->met, QStringList({"FolderExist"}));
            EXPECT_EQ(shown, QStringList({"Saving was cancelled."}));
            EXPECT_EQ(filesBelow(chosen), QStringList({"Holiday_Repaired/notes.txt"}));
            EXPECT_EQ(checkedRows(), 8) << "a cancelled save leaves the rows as they were";
            EXPECT_TRUE(T::form(w).SaveRepairBtn->isEnabled());
            continue;
        }
        EXPECT_EQ(script->met, QStringList({"FolderExist", "SavingFinishDlg"}));
        for (const QString& name : kMainImages + kThumbnails)
            EXPECT_EQ(readFile(chosen + "/" + c.savedIn + subfolder(name) + name), repaired(name)) << name.toStdString();
        ASSERT_FALSE(desktop.opened.isEmpty());
        EXPECT_EQ(desktop.opened.first().toLocalFile(), QDir::cleanPath(chosen + "/" + c.finishedAt));
        EXPECT_EQ(checkedRows(), 0);
    }
}

// A second save into the folder of the first, the folder question closed
// with Escape: no answer goes on into the existing folder, where every image
// is already present and kept as it was. Nothing is written: a message names
// each image left as it was, then the finished dialog says that none was
// saved.
TEST_F(SavePass, SecondSaveWithTheFolderQuestionEscapedWritesNothingAndSaysSo)
{
    save(root, {"OkButton"});
    const QString saved = root + "/Holiday_Repaired/";
    ASSERT_EQ(globalState.savedCount, 7);
    // The first copies made unlike the repaired ones, to see none is touched.
    for (const QString& name : kMainImages + kThumbnails)
        ASSERT_TRUE(writeFile(saved + subfolder(name) + name, "mine"));
    checkOnly(kMainImages + kThumbnails);
    shown.clear();

    QString said;
    qsizetype messagesBeforeFinished = -1;
    auto script = save(root, {"", "OkButton"}, [&](QDialog* dialog) {
        finishedSays(said)(dialog);
        if (dialog->objectName() == "SavingFinishDlg")
            messagesBeforeFinished = shown.size();
    });
    QTest::qWait(30);
    EXPECT_EQ(script->met, QStringList({"FolderExist", "SavingFinishDlg"}));
    EXPECT_EQ(said, savedOf(0, 7));
    const QStringList inRowOrder = {"photo.jpg", "photo_[T1].jpg", "four.jpg", "four_[T1].jpg", "four_[T2].jpg",
        "four_[T3].jpg", "four_[T4].jpg"};
    EXPECT_EQ(messages(shown), messages({notSavedMessage(eachWith(inRowOrder, kLeftAsItWas))}));
    EXPECT_EQ(messagesBeforeFinished, 1) << "the images are named before the count";
    EXPECT_EQ(globalState.savedCount, 0);
    for (const QString& name : kMainImages + kThumbnails)
        EXPECT_EQ(readFile(saved + subfolder(name) + name), "mine") << name.toStdString();
    EXPECT_EQ(checkedRows(), 0);
}

// A second save into the folder of the first: "Overwrite" for the folder,
// then each file answer. The rows are a main image and the fourth thumbnail,
// which lives in "Thumbnail Repaired" like the first.
TEST_F(SavePass, ExistingFilesWithEachAnswer)
{
    const QStringList rows = {"photo.jpg", "four_[T4].jpg"};
    struct Case {
        QStringList fileAnswers;
        QStringList present; // every file in the save folder afterwards
        QStringList replaced; // those holding the repaired image
        QString why; // why neither image was saved; "" = both were
    };
    const QList<Case> cases = {
        {{"OverwriteBtn", "OverwriteBtn"}, {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"},
            {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"}, ""},
        {{"RenameBtn", "RenameBtn"},
            {"Copy(1)_photo.jpg", "Thumbnail Repaired/Copy(1)_four_[T4].jpg", "Thumbnail Repaired/four_[T4].jpg",
                "photo.jpg"},
            {"Copy(1)_photo.jpg", "Thumbnail Repaired/Copy(1)_four_[T4].jpg"}, ""},
        {{"SkipBtn", "SkipBtn"}, {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"}, {}, kSkipped},
        {{"OverwriteAllBtn"}, {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"},
            {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"}, ""},
        {{"RenameAllBtn"},
            {"Copy(1)_photo.jpg", "Thumbnail Repaired/Copy(1)_four_[T4].jpg", "Thumbnail Repaired/four_[T4].jpg",
                "photo.jpg"},
            {"Copy(1)_photo.jpg", "Thumbnail Repaired/Copy(1)_four_[T4].jpg"}, ""},
        {{"SkipAllBtn"}, {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"}, {}, kSkipped},
        // Escape: no answer, and the file is kept as it was.
        {{"", ""}, {"photo.jpg", "Thumbnail Repaired/four_[T4].jpg"}, {}, kLeftAsItWas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileAnswers.join(",").toStdString());
        shown.clear();
        QTemporaryDir caseRoot;
        const QString chosen = caseRoot.path();
        const QString saved = chosen + "/Holiday_Repaired/";
        ASSERT_TRUE(QDir().mkpath(saved + "Thumbnail Repaired"));
        ASSERT_TRUE(writeFile(saved + "photo.jpg", "old photo"));
        ASSERT_TRUE(writeFile(saved + "Thumbnail Repaired/four_[T4].jpg", "old thumbnail"));
        checkOnly(rows);

        QStringList asked;
        QString said;
        auto script = save(chosen, QStringList {"OverwriteBtn"} + c.fileAnswers + QStringList {"OkButton"},
            [&](QDialog* dialog) {
                if (auto* name = dialog->findChild<QLineEdit*>("FileNameText"))
                    asked << name->text();
                finishedSays(said)(dialog);
            });
        QStringList expectedDialogs = {"FolderExist"};
        for (int i = 0; i < c.fileAnswers.size(); ++i)
            expectedDialogs << "AlreadyExistFileDlg";
        expectedDialogs << "SavingFinishDlg";
        QTest::qWait(30);
        EXPECT_EQ(script->met, expectedDialogs);
        EXPECT_EQ(asked, rows.mid(0, c.fileAnswers.size()));

        QStringList present = c.present;
        present.sort();
        EXPECT_EQ(filesBelow(saved), present);
        for (const QString& file : c.present) {
            const QString name = file.section('/', -1).remove("Copy(1)_");
            const QByteArray expected = c.replaced.contains(file)
                ? repaired(name)
                : (name == "photo.jpg" ? QByteArray("old photo") : QByteArray("old thumbnail"));
            EXPECT_EQ(readFile(saved + file), expected) << file.toStdString();
        }
        EXPECT_EQ(globalState.savedCount, c.replaced.size()) << "skipped rows are not saved rows";
        EXPECT_EQ(checkedRows(), 0);
        EXPECT_EQ(globalState.overwriteFolder, 0);
        // Skipped images are not saved ones: only a save that wrote both
        // says it succeeded; otherwise each is named with why, and counted.
        EXPECT_EQ(said, c.replaced.size() == rows.size() ? QStringLiteral("Image(s) saved successfully.")
                                                         : savedOf(0, 2));
        EXPECT_EQ(messages(shown), c.why.isEmpty() ? "" : messages({notSavedMessage(eachWith(rows, c.why))}));
    }
}

// One save meeting every reason not to save an image: each is named with
// its own, in the order of the rows, and the count covers them all.
TEST_F(SavePass, EveryImageNotSavedIsNamedWithWhy)
{
    const QString saved = root + "/Holiday_Repaired/";
    ASSERT_TRUE(QDir().mkpath(saved + "Thumbnail Repaired"));
    ASSERT_TRUE(writeFile(saved + "photo.jpg", "old photo"));
    ASSERT_TRUE(writeFile(saved + "Thumbnail Repaired/four_[T4].jpg", "old thumbnail"));
    treerows::setAll(T::repairList(w), Qt::Checked); // the invalid file's row too

    QString said;
    auto script = save(root, {"OverwriteBtn", "SkipBtn", "", "OkButton"}, finishedSays(said));
    QTest::qWait(30);
    EXPECT_EQ(script->met, QStringList({"FolderExist", "AlreadyExistFileDlg", "AlreadyExistFileDlg", "SavingFinishDlg"}));
    EXPECT_EQ(said, savedOf(5, 8));
    EXPECT_EQ(messages(shown), messages({notSavedMessage({"photo.jpg: " + kSkipped, "four_[T4].jpg: " + kLeftAsItWas,
                                   "broken.jpg: no repaired image to save"})}));
    EXPECT_EQ(readFile(saved + "photo.jpg"), "old photo");
    EXPECT_EQ(readFile(saved + "Thumbnail Repaired/four_[T4].jpg"), "old thumbnail");
}

// A link under a target's name, even one pointing nowhere, is something
// standing there: the user is asked, and the link is never written through.
// Rename saves under the first name nothing stands under; Overwrite and Skip
// save nothing, and Overwrite says so.
TEST_F(SavePass, ALinkAtATargetIsAskedAboutAndNeverWrittenThrough)
{
    const QString fileAnswers[] = {"RenameBtn", "SkipBtn", "OverwriteBtn"};
    for (const QString& fileAnswer : fileAnswers) {
        SCOPED_TRACE(fileAnswer.toStdString());
        shown.clear();
        QTemporaryDir caseRoot;
        const QString chosen = caseRoot.path();
        const QString saved = chosen + "/Holiday_Repaired/";
        const QString pointedAt = chosen + "/elsewhere.jpg";
        ASSERT_TRUE(QDir().mkpath(saved));
        ASSERT_TRUE(QFile::link(pointedAt, saved + "photo.jpg"));
        checkOnly({"photo.jpg"});

        auto script = save(chosen, {"OverwriteBtn", fileAnswer, "OkButton"});
        QTest::qWait(30);
        ASSERT_GE(script->met.size(), 2);
        EXPECT_EQ(script->met.mid(0, 2), QStringList({"FolderExist", "AlreadyExistFileDlg"}));
        EXPECT_FALSE(QFileInfo::exists(pointedAt)) << "written through the link";
        EXPECT_TRUE(QFileInfo(saved + "photo.jpg").isSymLink());
        // The files in the save folder, links not counted.
        const bool renamed = fileAnswer == "RenameBtn";
        EXPECT_EQ(QDir(saved).entryList(QDir::Files | QDir::NoSymLinks),
            renamed ? QStringList({"Copy(1)_photo.jpg"}) : QStringList());
        EXPECT_EQ(globalState.savedCount, renamed ? 1 : 0);
        if (renamed) {
            EXPECT_EQ(readFile(saved + "Copy(1)_photo.jpg"), repaired("photo.jpg"));
        }
        if (fileAnswer == "OverwriteBtn") {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].contains("photo.jpg")) << shown[0].toStdString();
        } else if (fileAnswer == "SkipBtn") {
            EXPECT_EQ(messages(shown), messages({notSavedMessage({"photo.jpg: " + kSkipped})}));
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
        }
    }
}

// The destination's "Thumbnail Repaired" is swapped for a link to another
// folder after the save made it, while the save asks about the photo's own
// file: the thumbnail is not written through the link, and the save names it.
TEST_F(SavePass, ALinkPutInTheThumbnailFoldersPlaceIsNeverWrittenThrough)
{
    const QString saved = root + "/Holiday_Repaired/";
    const QString thumbnails = saved + "Thumbnail Repaired";
    const QString elsewhere = root + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(saved) && QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(saved + "photo.jpg", "the user's own photo.jpg"));
    checkOnly({"photo.jpg", "photo_[T1].jpg"});

    bool swapped = false;
    auto script = save(root, {"OverwriteBtn", "SkipBtn", "OkButton"}, [&](QDialog* dialog) {
        if (QString(dialog->metaObject()->className()) == "AlreadyExistFileDlg")
            swapped = QDir().rename(thumbnails, root + "/moved away") && QFile::link(elsewhere, thumbnails);
    });
    QTest::qWait(30);
    ASSERT_TRUE(swapped) << script->met.join(" ").toStdString();
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "written through the link";
    EXPECT_TRUE(QDir(root + "/moved away").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(globalState.savedCount, 0);
    EXPECT_EQ(messages(shown),
        messages({notSavedMessage({"photo.jpg: " + kSkipped, "photo_[T1].jpg: not a directory"})}));
    QFile::remove(thumbnails);
}

// A save that could not write every checked image claims no success: after
// the message naming the one it could not save, the finished dialog says how
// many were saved, and still opens their folder.
TEST_F(SavePass, APartlyFailedSaveSaysHowManyWereSaved)
{
    treerows::setAll(T::repairList(w), Qt::Checked); // the invalid file's row too
    QString said;
    auto script = save(root, {"OkButton"}, [&said](QDialog* dialog) {
        finishedSays(said)(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>("ViewSavedFiles"), Qt::LeftButton);
    });
    QTest::qWait(30);
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    EXPECT_EQ(said, savedOf(7, 8));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("\nbroken.jpg: no repaired image to save")) << shown[0].toStdString();
    EXPECT_EQ(globalState.savedCount, 7);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.first().toLocalFile(), QDir::cleanPath(root + "/Holiday_Repaired"));
}

// Copies that cannot be written (a full disk; a file where the folder should
// be) are named to the user, not counted as saved, and change nothing that
// was there.
TEST_F(SavePass, FailedCopiesAreReportedAndLeaveOldFilesIntact)
{
    const QString saved = root + "/Holiday_Repaired/";
    ASSERT_TRUE(QDir().mkpath(saved));
    ASSERT_TRUE(writeFile(saved + "photo.jpg", "old photo"));
    checkOnly({"photo.jpg", "broken.jpg"});
    std::shared_ptr<dialoganswer::Script> script;
    QString said;
    {
        testsupport::FileSizeLimit fullDisk(64);
        script = save(root, {"OverwriteBtn", "OverwriteBtn", "OkButton"}, finishedSays(said));
    }
    QTest::qWait(30);
    EXPECT_EQ(script->met, QStringList({"FolderExist", "AlreadyExistFileDlg", "SavingFinishDlg"}));
    EXPECT_EQ(said, savedOf(0, 2)) << "nothing saved, no success claimed";
    EXPECT_EQ(readFile(saved + "photo.jpg"), "old photo");
    EXPECT_EQ(filesBelow(saved), QStringList({"photo.jpg"})) << "no partial copy left behind";
    EXPECT_EQ(globalState.savedCount, 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(kNotSavedHeading)) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains("\nphoto.jpg: no space left on the disk")) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains("\nbroken.jpg: no repaired image to save"))
        << "an invalid file has no repaired image to save";
    EXPECT_EQ(checkedRows(), 0);

    // A plain file where the save folder would go: every copy fails, one
    // message names them and the file stays as it was.
    QTemporaryDir blocked;
    ASSERT_TRUE(writeFile(blocked.path() + "/Holiday_Repaired", "a file"));
    checkOnly({"photo.jpg", "four_[T4].jpg"});
    T::form(w).checkBox1_2->setCheckState(Qt::Checked);
    shown.clear();
    said.clear();
    script = save(blocked.path(), {"OkButton"}, finishedSays(said));
    QTest::qWait(30);
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    EXPECT_EQ(said, savedOf(0, 2));
    EXPECT_EQ(checkedRows(), 0);
    EXPECT_EQ(T::form(w).checkBox1_2->checkState(), Qt::Unchecked) << "Select All still checked over rows that are not";
    EXPECT_EQ(readFile(blocked.path() + "/Holiday_Repaired"), "a file");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("\nphoto.jpg: not a directory\nfour_[T4].jpg: not a directory"))
        << shown.first().toStdString();
}

// A long batch saved onto a full disk: the message names the first twenty
// images, each with the disk's reason, and counts the rest, so its OK button
// stays on the screen; its details name every one.
TEST_F(WindowTest, ALongFailedSaveNamesTwentyAndTheDetailsNameEveryOne)
{
    const QByteArray photo = encodeJpeg(32, 24);
    QStringList paths;
    QStringList every;
    for (int i = 0; i < 75; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        paths << file(name, photo);
        every << name + ": no space left on the disk";
    }
    BrowseRepairDlg w;
    w.show();
    start(w, paths);
    finishPass(w);
    shown.clear();
    user.details.clear();
    QTemporaryDir chosen;
    const platform::StandIn chooser(filechooser::existingFolder, [&chosen](auto&&...) { return chosen.path(); });
    QString said;
    auto script = answerDialogs({"OkButton"}, finishedSays(said));
    {
        testsupport::FileSizeLimit fullDisk(64);
        w.SaveImage();
    }
    EXPECT_EQ(said, savedOf(0, 75));
    ASSERT_EQ(shown.size(), 1);
    const QStringList named = QStringList {kNotSavedHeading} + every.mid(0, 20) + QStringList {"and 55 more"};
    EXPECT_EQ(shown.first().toStdString(), named.join('\n').toStdString());
    EXPECT_EQ(user.details.first().toStdString(), (QStringList {kNotSavedHeading} + every).join('\n').toStdString());
    EXPECT_EQ(globalState.savedCount, 0);
}

// A recovered card's worth of images, more than sixteen bits can count: the
// save counts every one it wrote and says they were all saved. The rows are
// set up as a pass leaves them, over empty files in the work folder; both
// folders are on a memory file system where there is one, since on a disk a
// flush per copy would take minutes.
TEST_F(ConflictWindowTest, ASaveOfMoreThan65535ImagesCountsEveryOne)
{
    constexpr int kImages = 65536 + 1;
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir folders((QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath())
        + "/halvora-count-XXXXXX");
    ASSERT_TRUE(folders.isValid());
    GlobalState& g = globalState;
    g.workFolderName = "Card_Repaired";
    g.workFolder = folders.path() + "/Card_Repaired/";
    ASSERT_TRUE(QDir().mkpath(g.workFolder));
    const QString chosen = folders.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(chosen));

    BrowseRepairDlg w;
    MyTreeWidget* list = T::repairList(w);
    list->setColumnCount(repairlist::ColumnCount);
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < kImages; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile image(g.workFolder + name);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly)) << name.toStdString();
        auto* row = new QTreeWidgetItem;
        row->setText(repairlist::Name, name);
        repairrows::setKind(row, repairrows::RowKind::Source);
        row->setCheckState(listcolumns::kChecked, Qt::Checked);
        rows << row;
    }
    list->addTopLevelItems(rows);

    const platform::StandIn chooser(filechooser::existingFolder, [&chosen](auto&&...) { return chosen; });
    QString said;
    auto script = answerDialogs({"OkButton"}, finishedSays(said));
    w.SaveImage();
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    EXPECT_EQ(said.toStdString(), "Image(s) saved successfully.");
    EXPECT_EQ(g.savedCount, kImages);
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).left(200).toStdString();
    EXPECT_EQ(QDir(chosen + "/Card_Repaired").entryList(QDir::Files).size(), kImages);
}

// A photo whose own name carries "_[T1]" is a source row like any other: it
// is previewed from the work folder itself, stays listed when thumbnails are
// hidden, and is saved beside the other photos, while another photo's real
// thumbnail of the same name goes into "Thumbnail Repaired". A second save
// renames each in its own folder.
class NamedLikeAThumbnail : public ConflictWindowTest {
protected:
    testsupport::DesktopStandIn desktop;
};

TEST_F(NamedLikeAThumbnail, IsPreviewedAndSavedAsTheSourceItIs)
{
    const QString trip = folder("Trip");
    ASSERT_TRUE(writeFile(trip + "IMG.jpg", withSegments(encodeJpeg(320, 240), {appSegment(0xE1, {encodeJpeg(16, 12, 80)})})));
    ASSERT_TRUE(writeFile(trip + "IMG_[T1].jpg", encodeJpeg(300, 200)));
    BrowseRepairDlg w;
    w.show();
    start(w, {trip + "IMG.jpg", trip + "IMG_[T1].jpg"});
    finishPass(w);
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* thumbnail = list->topLevelItem(0)->child(0);
    QTreeWidgetItem* source = list->topLevelItem(1);
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_EQ(thumbnail->text(0), "IMG_[T1].jpg");
    ASSERT_EQ(source->text(0), "IMG_[T1].jpg");
    EXPECT_EQ(source->text(1), "Original File");
    const QString work = globalState.workFolder;
    const QByteArray sourceImage = readFile(work + "IMG_[T1].jpg");
    const QByteArray thumbnailImage = readFile(work + "Thumbnail Repaired/IMG_[T1].jpg");
    ASSERT_FALSE(sourceImage.isEmpty());
    ASSERT_FALSE(thumbnailImage.isEmpty());

    const auto previewed = [&](QTreeWidgetItem* row) { return previewSize(w, row); };
    EXPECT_EQ(previewed(source), QSize(407, 271)) << "the 300 by 200 photo, not a placeholder";
    EXPECT_EQ(previewed(thumbnail), QSize(386, 290)) << "the 16 by 12 thumbnail";

    T::form(w).ThumbChkbx->click();
    EXPECT_TRUE(thumbnail->isHidden());
    EXPECT_FALSE(source->isHidden());
    T::form(w).ThumbChkbx->click();

    shown.clear();
    QTemporaryDir destination;
    const QString saved = destination.path() + "/Trip_Repaired/";
    const platform::StandIn chooser(filechooser::existingFolder, [&](auto&&...) { return destination.path(); });
    auto script = answerDialogs({"OkButton"});
    w.SaveImage();
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_EQ(readFile(saved + "IMG_[T1].jpg"), sourceImage);
    EXPECT_EQ(readFile(saved + "Thumbnail Repaired/IMG_[T1].jpg"), thumbnailImage);
    EXPECT_TRUE(QFile::exists(saved + "IMG.jpg"));

    // Again into the same folder: each conflict is renamed in its own folder.
    treerows::setAll(list, Qt::Checked);
    script = answerDialogs({"OverwriteBtn", "RenameAllBtn", "OkButton"});
    w.SaveImage();
    EXPECT_EQ(script->met, QStringList({"FolderExist", "AlreadyExistFileDlg", "SavingFinishDlg"}));
    EXPECT_EQ(readFile(saved + "Copy(1)_IMG_[T1].jpg"), sourceImage);
    EXPECT_EQ(readFile(saved + "Thumbnail Repaired/Copy(1)_IMG_[T1].jpg"), thumbnailImage);
}

// Two photos of one name from two folders, as two cameras' cards give them:
// the later one's images are written under their "Copy(1)_" names, and each
// row reads, previews and saves its own photo under the name written.
class OneNameInTwoFolders : public NamedLikeAThumbnail {};

TEST_F(OneNameInTwoFolders, EachRowPreviewsAndSavesItsOwnPhoto)
{
    const QStringList paths = {folder("A") + "IMG_0001.jpg", folder("B") + "IMG_0001.jpg"};
    ASSERT_TRUE(writeFile(paths[0], withSegments(encodeJpeg(300, 200), {appSegment(0xE1, {encodeJpeg(16, 12, 80)})})));
    ASSERT_TRUE(writeFile(paths[1], withSegments(encodeJpeg(200, 300),
                                                 {appSegment(0xE1, {encodeJpeg(12, 16, 80), encodeJpeg(20, 10, 80)})})));
    // Each photo's images as it gives them repaired alone: main image first.
    QList<QList<QByteArray>> alone;
    for (const QString& path : paths) {
        QTemporaryDir work;
        runstate::reset(runstate::Pass::Running);
        const SourceOutcome outcome = repairSource(path, work.path() + "/");
        QList<QByteArray> images;
        for (int i = 0; i < outcome.resultNames.size(); ++i)
            images << readFile(work.path() + (i == 0 ? "/" : "/Thumbnail Repaired/") + outcome.resultNames[i].mid(1));
        alone << images;
    }
    runstate::reset(runstate::Pass::Idle);

    BrowseRepairDlg w;
    w.show();
    start(w, paths);
    finishPass(w);
    EXPECT_TRUE(shown.size() == 1) << shown.join("|").toStdString(); // the end message alone
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* a = list->topLevelItem(0);
    QTreeWidgetItem* b = list->topLevelItem(1);
    ASSERT_EQ(a->childCount(), 1);
    ASSERT_EQ(b->childCount(), 2);
    // Each row with the images of its own photo, and the sizes they show.
    const QList<QPair<QTreeWidgetItem*, QString>> rows = {
        {a, "IMG_0001.jpg"}, {a->child(0), "IMG_0001_[T1].jpg"},
        {b, "Copy(1)_IMG_0001.jpg"}, {b->child(0), "Copy(1)_IMG_0001_[T1].jpg"}, {b->child(1), "IMG_0001_[T2].jpg"}};
    const QList<QByteArray> images = alone[0] + alone[1];
    ASSERT_EQ(images.size(), rows.size());
    const QList<QSize> previews = {{407, 271}, {386, 290}, {193, 290}, {217, 290}, {407, 203}};
    EXPECT_EQ(a->text(1), "Original File");
    EXPECT_EQ(b->text(1), "Original File");

    const auto previewed = [&](QTreeWidgetItem* row) { return previewSize(w, row); };
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first->text(0), rows[i].second);
        EXPECT_EQ(previewed(rows[i].first), previews[i]) << rows[i].second.toStdString();
    }

    shown.clear();
    treerows::setAll(list, Qt::Checked);
    QTemporaryDir destination;
    const QString saved = destination.path() + "/A_Repaired/";
    const platform::StandIn chooser(filechooser::existingFolder, [&](auto&&...) { return destination.path(); });
    QString said;
    auto script = answerDialogs({"OkButton"}, finishedSays(said));
    w.SaveImage();
    EXPECT_EQ(script->met, QStringList({"SavingFinishDlg"}));
    EXPECT_EQ(said, QStringLiteral("Image(s) saved successfully."));
    EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
    EXPECT_EQ(testsupport::filesBelow(saved).size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QString file = saved + (i == 0 || i == 2 ? "" : "Thumbnail Repaired/") + rows[i].second;
        EXPECT_TRUE(readFile(file) == images[i]) << file.toStdString();
    }
}

// A photo of the same name that gives no image (here an empty file) is
// neither previewed nor saved as the other photo's output of its name.
TEST_F(OneNameInTwoFolders, ARowWithoutAnImageNeverShowsOrSavesAnothersOutput)
{
    const QStringList paths = {folder("A") + "IMG_0001.jpg", folder("B") + "IMG_0001.jpg"};
    ASSERT_TRUE(writeFile(paths[0], encodeJpeg(300, 200)));
    ASSERT_TRUE(writeFile(paths[1], QByteArray()));
    BrowseRepairDlg w;
    w.show();
    start(w, paths);
    finishPass(w);
    MyTreeWidget* list = T::repairList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem* b = list->topLevelItem(1);
    ASSERT_EQ(b->text(0), "IMG_0001.jpg");
    ASSERT_EQ(b->text(1), "invalid File");
    const QByteArray aImage = readFile(globalState.workFolder + "IMG_0001.jpg");
    ASSERT_FALSE(aImage.isEmpty());

    EXPECT_NE(previewSize(w, b), QSize(407, 271)) << "A's 300 by 200 photo";

    shown.clear();
    treerows::setAll(list, Qt::Checked);
    QTemporaryDir destination;
    const platform::StandIn chooser(filechooser::existingFolder, [&](auto&&...) { return destination.path(); });
    QString said;
    auto script = answerDialogs({"OkButton"}, finishedSays(said));
    w.SaveImage();
    EXPECT_EQ(said, QStringLiteral("1 of 2 images saved."));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith("\nIMG_0001.jpg: no repaired image to save")) << shown[0].toStdString();
    EXPECT_EQ(readFile(destination.path() + "/A_Repaired/IMG_0001.jpg"), aImage);
}

} // namespace
