// The main window's file list: sizes, adding, refusing, selecting and
// removing files.

#include "tests/ui/WindowHarness.h"
#include "ui/TreeRows.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using windowtest::WindowTest;

// Adds nothing to WindowTest; the tests below use its helpers (file, folder, add, finishPass,
// shown, answer, globalState) and the T accessors as they stand.
class FileList : public WindowTest {
};

TEST_F(FileList, SizesAreWholeUnitsCountedInKb)
{
    BrowseRepairDlg w;
    // Each size is cut down to the largest whole unit it reaches, then counted in KB: 1536 bytes
    // is 1 KB, 5767168 bytes (5.5 MB) becomes 5 MB, so 5120, and 1048575 stays below a megabyte,
    // so 1023.
    const QList<QPair<qint64, QString>> cases = {{0, "0"}, {1023, "0"}, {1024, "1"}, {1536, "1"},
        {1048575, "1023"}, {1048576, "1024"}, {5767168, "5120"}, {1610612736, "1048576"}};
    for (const auto& c : cases)
        EXPECT_EQ(w.formatSizeKb(c.first), c.second) << c.first;
}

TEST_F(FileList, AddingFilesListsThemCheckedWithSizesAndDates)
{
    BrowseRepairDlg w;
    w.show();
    const QString a = file("a.jpg", QByteArray(1536, 'a'));
    const QString b = file("b.JPEG", QByteArray(3000, 'b'));
    // An empty file is listed too, and its size column reads 0.
    const QString c = file("c.jpeg", QByteArray());
    add(w, {a, b, c});

    MyTreeWidget* list = T::fileList(w);
    Ui::Q_Dialog& f = T::form(w);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Of the nine columns, 3 to 6 are hidden: the row's ID, a column that reads 1, the size in
    // bytes and the path again.
    EXPECT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("  File Name"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral(" Size(KB)"));
    for (int hidden : {3, 4, 5, 6})
        EXPECT_TRUE(list->isColumnHidden(hidden));
    QTreeWidgetItem* first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("a.jpg"));
    EXPECT_EQ(first->text(1), a);
    EXPECT_EQ(first->text(2), QStringLiteral("1"));
    EXPECT_EQ(first->text(5), QStringLiteral("1536"));
    EXPECT_EQ(first->text(6), a);
    // The modified time is written with this exact pattern, so the expected text is built the same
    // way rather than fixed to a date.
    EXPECT_EQ(first->text(7), QFileInfo(a).lastModified().toString("ddd MMM dd yyyy hh:mm:ss"));
    EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("0"));
    for (int i = 0; i < 3; ++i) {
        // Column 3 numbers the rows from 0 in the order they were added.
        EXPECT_EQ(list->topLevelItem(i)->text(3), QString::number(i));
        EXPECT_EQ(list->topLevelItem(i)->text(4), QStringLiteral("1"));
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(f.checkBox1->checkState(), Qt::Checked);
    EXPECT_TRUE(f.checkBox1->isEnabled());
    for (QPushButton* button : {f.AddFilesBtnN, f.RemovFileBtnN, f.StartRepairFilesBtnN})
        EXPECT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // Once a row exists, the empty-list hint and the large add button are hidden and the three
    // small buttons take their place.
    EXPECT_FALSE(f.Add_FilesmainString->isVisible());
    EXPECT_FALSE(T::bigAddButton(w)->isVisible());
    // The first add sets filesAdded to 1, and an add with nothing refused shows no message.
    EXPECT_EQ(globalState.filesAdded, 1);
    EXPECT_TRUE(shown.isEmpty());
}

// A path that cannot be looked at (here: nothing is there) is judged by its
// name, in any letter case.
TEST_F(FileList, RefusesDuplicatesOddSuffixesAndFolders)
{
    BrowseRepairDlg w;
    const QString a = file("A.jpg", "x");
    add(w, {a});
    // No file lies at this path, so it is judged by its name alone; with A.jpg already listed, it
    // is a duplicate in another case.
    const QString sameInOtherCase = files.path() + "/a.JPG"; // not there
    QDir(files.path()).mkdir("folder.jpg");
    // Of these four, photo.Jpg has a suffix outside jpg, jpeg, JPEG and JPG, and folder.jpg is a
    // folder: both are dropped without a message, so only photo.JPEG is listed.
    add(w, {sameInOtherCase, file("photo.Jpg", "x"), files.path() + "/folder.jpg", file("photo.JPEG", "x")});

    MyTreeWidget* list = T::fileList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("photo.JPEG"));
    // Only the duplicate earns a message: the refused name, a newline, then the reason.
    EXPECT_EQ(shown, QStringList{QStringLiteral("a.JPG\nFile name already added to list.")});

    // Only duplicates: one message each, no row, the buttons still shown.
    shown.clear();
    // Unchecking one row first shows that an add of only duplicates leaves the select-all box
    // Partially checked and Start enabled.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    add(w, {a, a});
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(T::form(w).checkBox1->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(T::form(w).StartRepairFilesBtnN->isEnabled());

    // Letters outside ASCII fold too; a removed row's path may come back.
    shown.clear();
    const QString summer = file("Été.jpg", "x");
    // éTÉ.JPG folds to the same name as Été.jpg, so it is refused; its suffix JPG is still
    // accepted.
    add(w, {summer, files.path() + "/éTÉ.JPG"});
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(shown, QStringList{QStringLiteral("éTÉ.JPG\nFile name already added to list.")});
    shown.clear();
    treerows::setAll(list, Qt::Unchecked);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked); // A.jpg
    T::form(w).RemovFileBtnN->click();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // With A.jpg removed, its name is free again: the missing a.JPG path is now listed without a
    // message.
    add(w, {sameInOtherCase});
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_TRUE(shown.isEmpty());
}

// The same file is refused by whatever path reaches it: a link, "//", "/./",
// a second hard link. Two files whose names differ only in letter case are
// two photos: both are listed, and a pass keeps both, the second thumbnail
// under a name of its own.
TEST_F(FileList, RefusesTheSameFileByAnyPathAndListsNamesThatDifferInCase)
{
    using testsupport::appSegment;
    using testsupport::encodeJpeg;
    using testsupport::withSegments;
    // folder returns the new folder's path ending in a slash, so file names are appended to it
    // directly.
    const QString day = folder("Day");
    const QString lower = day + "p.jpg";
    const QString upper = day + "p.JPG";
    // Two different photos whose names differ only in case, each carrying an embedded thumbnail of
    // its own size.
    ASSERT_TRUE(testsupport::writeFile(lower, withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12, 80)})})));
    ASSERT_TRUE(testsupport::writeFile(upper, withSegments(encodeJpeg(80, 60), {appSegment(0xE1, {encodeJpeg(24, 18, 80)})})));
    // A symbolic link and a second hard link give two more names for the same file as p.jpg.
    ASSERT_TRUE(QFile::link(lower, day + "link.jpg"));
    ASSERT_EQ(::link(QFile::encodeName(lower).constData(), QFile::encodeName(day + "hard.jpg").constData()), 0);

    BrowseRepairDlg w;
    w.show();
    add(w, {lower, upper});
    MyTreeWidget* list = T::fileList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();

    add(w, {day + "link.jpg", files.path() + "//Day/p.jpg", files.path() + "/Day/./p.JPG", day + "hard.jpg", lower});
    EXPECT_EQ(list->topLevelItemCount(), 2);
    QStringList refused;
    // Each refusal names the file by the last part of the path it came by, so link.jpg and
    // hard.jpg appear under their own names.
    for (const QString name : {"link.jpg", "p.jpg", "p.JPG", "hard.jpg", "p.jpg"})
        refused << name + "\nFile name already added to list.";
    EXPECT_EQ(shown.join(" | ").toStdString(), refused.join(" | ").toStdString());

    shown.clear();
    // OnSaveWindow starts the pass over the listed files, and finishPass waits for it to end.
    w.OnSaveWindow();
    finishPass(w);
    const QString work = globalState.workFolder;
    EXPECT_FALSE(testsupport::readFile(work + "p.jpg").isEmpty());
    EXPECT_NE(testsupport::readFile(work + "p.jpg"), testsupport::readFile(work + "p.JPG"));
    // Both thumbnails would be named p_[T1].jpg, so the second is kept as Copy(1)_p_[T1].jpg.
    EXPECT_EQ(QDir(work + "Thumbnail Repaired").entryList(QDir::Files).join(" | ").toStdString(),
        "Copy(1)_p_[T1].jpg | p_[T1].jpg");
    MyTreeWidget* repaired = T::repairList(w);
    ASSERT_EQ(repaired->topLevelItemCount(), 2);
    QStringList rows;
    treerows::forEach(repaired, [&rows](QTreeWidgetItem* row) { rows << row->text(0) + " " + row->text(1); });
    // Each original row is followed by its thumbnail row, in the order the files were listed.
    EXPECT_EQ(rows.join(" | ").toStdString(),
        "p.jpg Original File | p_[T1].jpg Thumbnail | p.JPG Original File | Copy(1)_p_[T1].jpg Thumbnail");
    EXPECT_TRUE(shown.filter("not repaired").isEmpty()) << shown.join(" | ").toStdString();

    // Once its row is removed, the file may come back by another path.
    T::form(w).BackBtn->click();
    shown.clear();
    treerows::setAll(list, Qt::Unchecked);
    // Only row 0, p.jpg, is checked, so Remove takes just that row.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    T::form(w).RemovFileBtnN->click();
    add(w, {day + "link.jpg"});
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The link to p.jpg is now accepted and appended after p.JPG.
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("link.jpg"));
    EXPECT_TRUE(shown.filter("already added").isEmpty()) << shown.join(" | ").toStdString();
}

// A listed path whose file was replaced by another under the same name (a
// new file, another inode) is still the same path: refused again.
TEST_F(FileList, RefusesAListedPathWhoseFileWasReplaced)
{
    BrowseRepairDlg w;
    const QString listed = file("p.jpg", "the first photo");
    add(w, {listed});
    const QString replacement = file("replacement", "another photo, now under its name");
    // Returns the file's inode number, or 0 when stat fails.
    const auto inode = [](const QString& path) {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const ino_t before = inode(listed);
    // rename puts the other file in place under the listed name, so the path now leads to a
    // different inode.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(listed).constData()), 0);
    ASSERT_NE(inode(listed), before);

    // Refusal goes by the listed path, not by which file stands there.
    add(w, {listed});
    EXPECT_EQ(T::fileList(w)->topLevelItemCount(), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("p.jpg\nFile name already added to list.")});
}

TEST_F(FileList, ChooserAsksForTheFourJpegSuffixes)
{
    BrowseRepairDlg w;
    QStringList asked;
    // For this scope the chooser call is replaced by one that records its caption, starting folder
    // and filter and returns no files, as a cancelled chooser would.
    const platform::StandIn chooser(filechooser::openFiles,
        [&asked](QWidget*, const QString& caption, const QString& folder, const QString& filter) {
            asked = QStringList{caption, folder, filter};
            return QStringList();
        });
    w.AddFilesProcess();
    EXPECT_EQ(asked.join('|').toStdString(), "Select one or more files to open|/home|Images (*.jpg *.jpeg *.JPEG *.JPG)");
}

// Everything after the last dot is the suffix, even when that dot starts the
// name.
TEST_F(FileList, ANameThatIsOnlyASuffixIsListed)
{
    BrowseRepairDlg w;
    // .jpg has the suffix jpg and is listed; .Jpg has the unaccepted suffix Jpg, and jpg has no
    // dot and so no suffix: both are dropped.
    add(w, {file(".jpg", "x"), file(".Jpg", "x"), file("jpg", "x")});
    MyTreeWidget* list = T::fileList(w);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral(".jpg"));
}

TEST_F(FileList, ANameWithMarkupIsShownAsItStands)
{
    BrowseRepairDlg w;
    const QString marked = file("<h1 style=color:red>Alert.jpg", "x");
    QList<Qt::TextFormat> formats;
    // answer stands in for the user at each message box; here it also records the box's text
    // format.
    answer = [&formats](QMessageBox& box) {
        formats << box.textFormat();
        return int(QMessageBox::Ok);
    };
    // Adding the same file twice yields exactly one duplicate message.
    add(w, {marked, marked});
    EXPECT_EQ(shown, QStringList{"<h1 style=color:red>Alert.jpg\nFile name already added to list."});
    // The box is set to plain text, so the markup in the name is shown as characters and not
    // rendered.
    EXPECT_EQ(formats, QList<Qt::TextFormat>{Qt::PlainText});
}

TEST_F(FileList, CancelledChooserRestoresTheEmptyLookOnlyBeforeTheFirstAdd)
{
    BrowseRepairDlg w;
    w.show();
    Ui::Q_Dialog& f = T::form(w);
    // An empty list given to add stands for a cancelled chooser.
    add(w, {});
    // Before any file was ever added, a cancel keeps the empty look: the large add button shows
    // and Remove and Start stay disabled.
    EXPECT_TRUE(T::bigAddButton(w)->isVisible());
    EXPECT_FALSE(f.RemovFileBtnN->isEnabled());
    EXPECT_FALSE(f.StartRepairFilesBtnN->isEnabled());
    EXPECT_EQ(globalState.filesAdded, 0);

    add(w, {file("a.jpg", "x")});
    f.checkBox1->click(); // unchecks every row and disables both buttons
    // After the first add, a cancel enables Remove again but leaves Start disabled while no row is
    // checked, and the large add button stays hidden.
    add(w, {});
    EXPECT_TRUE(f.RemovFileBtnN->isEnabled());
    EXPECT_FALSE(f.StartRepairFilesBtnN->isEnabled());
    EXPECT_FALSE(T::bigAddButton(w)->isVisible());
}

TEST_F(FileList, SelectAllFollowsRowClicksAndSetsEveryRow)
{
    BrowseRepairDlg w;
    w.show();
    add(w, {file("a.jpg", "x"), file("b.jpg", "x"), file("c.jpg", "x")});
    MyTreeWidget* list = T::fileList(w);
    Ui::Q_Dialog& f = T::form(w);

    // Sets a row's box, then emits itemClicked for it, as a real click on the box would.
    auto clickRow = [&](int i, Qt::CheckState state) {
        list->topLevelItem(i)->setCheckState(0, state);
        emit list->itemClicked(list->topLevelItem(i), 0);
    };
    clickRow(0, Qt::Unchecked);
    // With only some rows checked, the box turns tristate and reads Partially checked; Start stays
    // enabled while any row is checked.
    EXPECT_TRUE(f.checkBox1->isTristate());
    EXPECT_EQ(f.checkBox1->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(f.StartRepairFilesBtnN->isEnabled());
    clickRow(1, Qt::Unchecked);
    clickRow(2, Qt::Unchecked);
    EXPECT_EQ(f.checkBox1->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.StartRepairFilesBtnN->isEnabled());
    EXPECT_FALSE(f.RemovFileBtnN->isEnabled());
    // Rechecking one row brings back the partial state and enables Remove again.
    clickRow(2, Qt::Checked);
    EXPECT_EQ(f.checkBox1->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(f.RemovFileBtnN->isEnabled());

    // A click on the box itself: two-state, every row follows.
    f.checkBox1->setCheckState(Qt::Unchecked);
    // From Unchecked, a click checks the box; the window drops the third state and checks every
    // row.
    f.checkBox1->click();
    EXPECT_FALSE(f.checkBox1->isTristate());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_TRUE(f.StartRepairFilesBtnN->isEnabled());
    f.checkBox1->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(f.StartRepairFilesBtnN->isEnabled());
    EXPECT_FALSE(f.RemovFileBtnN->isEnabled());
}

TEST_F(FileList, RemovalTakesTheCheckedRows)
{
    BrowseRepairDlg w;
    w.show();
    add(w, {file("1.jpg", "x"), file("2.jpg", "x"), file("3.jpg", "x"), file("4.jpg", "x")});
    MyTreeWidget* list = T::fileList(w);
    Ui::Q_Dialog& f = T::form(w);
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    // Remove takes rows 0 and 2, the checked ones; the unchecked 2.jpg and 4.jpg remain, in order.
    f.RemovFileBtnN->click();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("2.jpg"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("4.jpg"));
    // No row is left checked, so the box reads Unchecked and Start is disabled, while Remove stays
    // enabled.
    EXPECT_EQ(f.checkBox1->checkState(), Qt::Unchecked);
    EXPECT_TRUE(f.checkBox1->isEnabled());
    EXPECT_FALSE(f.StartRepairFilesBtnN->isEnabled());
    EXPECT_TRUE(f.RemovFileBtnN->isEnabled());

    // Emptying the list keeps the hint and the large add button hidden, and
    // FileIDs are never reused.
    f.checkBox1->click();
    // Remove is enabled by hand before the click, since a click on a disabled button does nothing.
    f.RemovFileBtnN->setEnabled(true);
    f.RemovFileBtnN->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_FALSE(f.checkBox1->isEnabled());
    EXPECT_FALSE(f.RemovFileBtnN->isEnabled());
    EXPECT_FALSE(T::bigAddButton(w)->isVisible());
    EXPECT_FALSE(f.Add_FilesmainString->isVisible());
    add(w, {file("5.jpg", "x")});
    // IDs 0 to 3 were given out before, so the new row gets 4 even though the list was empty.
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("4"));
}

} // namespace
