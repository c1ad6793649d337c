// The temporary folder wiper: every file of a work folder zeroed and removed,
// folders and hidden files kept, links removed without touching their targets.

#include "platform/PathBytes.h"
#include "platform/TempFolder.h"
#include "engine/TempFolderWiper.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Repeats A to Z, never a zero byte, so a zeroed file tells itself apart from its content;
// pattern(3) is "ABC".
QByteArray pattern(int count)
{
    QByteArray bytes(count, 0);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(0x41 + i % 26);
    return bytes;
}

// A file held open from before the wipe: its bytes stay readable after its
// only name is gone, and show what the wipe wrote into them.
class HeldOpen {
public:
    // Opened read-only before the wipe; a failed open leaves fd_ negative, which isOpen reports.
    explicit HeldOpen(const QByteArray& path) : fd_(open(path.constData(), O_RDONLY | O_CLOEXEC)) {}
    ~HeldOpen()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Reads from offset 0 whatever the file position is; a short read returns an empty array, so a
    // file that was shortened fails the comparison instead of giving partial bytes.
    QByteArray bytes(int size) const
    {
        QByteArray read(size, '?');
        return pread(fd_, read.data(), size, 0) == size ? read : QByteArray();
    }

private:
    int fd_;
};

// A fresh folder below the temporary folder that the wiper works in.
class Wiper : public ::testing::Test {
protected:
    // A UUID in the folder name keeps parallel runs apart. root is the folder wiped, and outside
    // is a separate temporary folder that holds the targets of links.
    void SetUp() override
    {
        name = QStringLiteral("wiper-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        root = platform::systemTempFolder() + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(outside.isValid());
    }
    // Removes what the wiper keeps, such as folders and hidden files.
    void TearDown() override { QDir(root).removeRecursively(); }

    // Makes any missing parent folders, then writes the bytes and returns the full path.
    QString put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QString name;
    QString root;
    QTemporaryDir outside;
};

TEST_F(Wiper, ZeroesAndRemovesEveryFileOfTheTreeKeepingFolders)
{
    const QString photo = put("photo.jpg", pattern(1300));
    put("empty.jpg", {});
    put("Thumbnail Repaired/photo_[T1].jpg", pattern(700));
    put("Thumbnail Repaired/deep/deeper/x.jpg", pattern(3));
    const QString hidden = put(".hidden.jpg", pattern(100));
    // Held before the wipe, so the zeroed bytes can still be read once the photo's only name is
    // gone.
    const HeldOpen witness(QFile::encodeName(photo));
    ASSERT_TRUE(witness.isOpen());

    TempFolderWiper().wipeTempFolder(root);

    // All 1300 bytes read as zero: the wipe kept the length and wrote zeros over it.
    EXPECT_EQ(witness.bytes(1300), QByteArray(1300, 0));
    EXPECT_EQ(readFile(hidden), pattern(100));
    // An empty QString stands for root itself.
    for (const QString& folder : {QString(), QStringLiteral("/Thumbnail Repaired"),
                                  QStringLiteral("/Thumbnail Repaired/deep/deeper")}) {
        QDir dir(root + folder);
        EXPECT_TRUE(dir.exists()) << folder.toStdString();
        EXPECT_TRUE(dir.entryList(QDir::Files).isEmpty()) << folder.toStdString();
    }
    // At root, the hidden file is the only file left.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{".hidden.jpg"});
}

// Names that are not valid UTF-8 (a Latin-1 byte), of a file and of a
// folder on its way, are wiped by their bytes like any other.
TEST_F(Wiper, NamesThatAreNotValidUtf8AreWipedToo)
{
    // Built and created as raw bytes through POSIX calls, with a lone byte that is not valid UTF-8
    // in both the folder and the file name.
    const QByteArray folder = platform::pathBytes(root) + "/d\xe9";
    const QByteArray file = folder + "/caf\xe9.jpg";
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    {
        FILE* out = fopen(file.constData(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(fwrite(pattern(800).constData(), 1, 800, out), 800u);
        ASSERT_EQ(fclose(out), 0);
    }
    const HeldOpen witness(file);
    ASSERT_TRUE(witness.isOpen());

    TempFolderWiper().wipeTempFolder(root);

    EXPECT_EQ(witness.bytes(800), QByteArray(800, 0));
    struct stat status {};
    // lstat failing means nothing is left under the file's name.
    EXPECT_NE(lstat(file.constData(), &status), 0) << "removed";
    EXPECT_EQ(lstat(folder.constData(), &status), 0) << "the folder stays";
    // Removes the folder the wiper kept, before the fixture's own cleanup runs.
    rmdir(folder.constData());
}

TEST_F(Wiper, SymbolicLinksAreRemovedWithoutTouchingTheirTargets)
{
    const QString outsideFile = outside.filePath("victim.jpg");
    ASSERT_TRUE(writeFile(outsideFile, pattern(1300)));
    const QString outsideDir = outside.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(outsideDir));
    ASSERT_TRUE(writeFile(outsideDir + "/inner.jpg", pattern(50)));
    ASSERT_TRUE(QFile::link(outsideFile, root + "/link.jpg"));
    ASSERT_TRUE(QFile::link(outsideDir, root + "/linked folder"));

    TempFolderWiper().wipeTempFolder(root);

    EXPECT_EQ(readFile(outsideFile), pattern(1300));
    EXPECT_EQ(readFile(outsideDir + "/inner.jpg"), pattern(50));
    // Once a link is gone, isSymLink is false, while its targets above kept their bytes.
    EXPECT_FALSE(QFileInfo(root + "/link.jpg").isSymLink());
    EXPECT_FALSE(QFileInfo(root + "/linked folder").isSymLink());
}

// The bytes of a file that another name still holds (a hard link from
// outside) are someone else's: only the name in the tree goes.
TEST_F(Wiper, AFileWithAnotherNameIsOnlyUnlinked)
{
    const QString file = put("linked.jpg", pattern(900));
    const QString elsewhere = outside.filePath("their-photo.jpg");
    // The hard link gives the file a second name outside the tree.
    ASSERT_EQ(link(QFile::encodeName(file).constData(), QFile::encodeName(elsewhere).constData()), 0);

    TempFolderWiper().wipeTempFolder(root);

    EXPECT_EQ(readFile(elsewhere), pattern(900));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Wiper, WorkFolderThatIsALinkIsNotWalked)
{
    const QString outsideFile = outside.filePath("victim.jpg");
    ASSERT_TRUE(writeFile(outsideFile, pattern(10)));
    QDir(root).removeRecursively();
    // root itself becomes a link to the outside folder.
    ASSERT_TRUE(QFile::link(outside.path(), root));

    TempFolderWiper().wipeTempFolder(root);

    EXPECT_EQ(readFile(outsideFile), pattern(10));
    // The link standing for root is removed, while the outside file it pointed to is kept.
    EXPECT_FALSE(QFileInfo(root).isSymLink());
}

TEST_F(Wiper, EmptyNameWipesNothing)
{
    // A file placed directly in the system temporary folder, the folder an empty name would point
    // to.
    const QString direct = platform::systemTempFolder() + "/" + name + "-direct.jpg";
    ASSERT_TRUE(writeFile(direct, pattern(20)));
    TempFolderWiper().wipeTempFolder(QString());
    EXPECT_EQ(readFile(direct), pattern(20));
    QFile::remove(direct);
}

TEST_F(Wiper, ReadOnlyFileIsNotOverwritten)
{
    // root can write a file that its mode marks read-only, so the test has nothing to show there.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    const QString file = put("readonly.jpg", pattern(600));
    const HeldOpen witness(QFile::encodeName(file));
    ASSERT_TRUE(witness.isOpen());
    // Made read-only after the witness opened it, so the read-only open still succeeded.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));

    TempFolderWiper().wipeTempFolder(root);

    // The content is unchanged because the wiper could not open the file for writing.
    EXPECT_EQ(witness.bytes(600), pattern(600));
    EXPECT_FALSE(QFile::exists(file)); // the folder allows the removal
}

TEST(OverwriteFileContent, FillsTheWholeFileKeepingItsLength)
{
    QTemporaryDir dir;
    // Sizes of zero, odd, and just past a power of two, so a fill done in pieces has to stop
    // exactly at the length.
    for (int size : {0, 511, 1300, (1 << 20) + 3}) {
        const QString path = dir.filePath(QString::number(size));
        ASSERT_TRUE(writeFile(path, pattern(size)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        TempFolderWiper().overwriteFileContent(file, char(0x5A));
        file.close();
        // Equal to size bytes of 0x5A: every byte was overwritten and nothing was added past the
        // end.
        EXPECT_EQ(readFile(path), QByteArray(size, char(0x5A))) << size;
    }
}

} // namespace
