// The folder tree walk: every entry once, folders after their entries, links
// and unreadable folders visited but never entered.

#include "platform/FolderWalk.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Paths are kept in visit order, so the tests can check order; types[i] belongs to paths[i].
struct Visited {
    QByteArrayList paths;
    QList<mode_t> types;
    platform::IoOutcome walked;

    // Gives -1 for a path never visited, which the tests use both to check that a path is there
    // and to compare positions.
    int indexOf(const QByteArray& path) const { return int(paths.indexOf(path)); }
};

Visited walk(const QByteArray& path)
{
    Visited visited;
    // Masking with S_IFMT keeps only the file type bits, so a link's entry can be compared with
    // S_IFLNK directly.
    visited.walked = platform::walkTree(path, [&visited](const QByteArray& entry, const struct stat& status) {
        visited.paths.append(entry);
        visited.types.append(status.st_mode & S_IFMT);
    });
    return visited;
}

// The tree holds a plain file, a dotfile, a nested file two folders down and a link to a separate
// folder; the linked folder's victim.jpg must never appear among the visited entries.
class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid() && outside.isValid());
        // The walk takes paths as bytes, so the root is encoded as the file system stores it.
        root = QFile::encodeName(tree.path());
        ASSERT_TRUE(QDir().mkpath(tree.filePath("sub/deeper")));
        ASSERT_TRUE(testsupport::writeFile(tree.filePath("a.jpg"), "a"));
        ASSERT_TRUE(testsupport::writeFile(tree.filePath(".hidden"), "h"));
        ASSERT_TRUE(testsupport::writeFile(tree.filePath("sub/deeper/b.jpg"), "b"));
        ASSERT_TRUE(testsupport::writeFile(outside.filePath("victim.jpg"), "v"));
        ASSERT_TRUE(QFile::link(outside.path(), tree.filePath("link")));
    }

    QTemporaryDir tree;
    QTemporaryDir outside;
    QByteArray root;
};

TEST_F(FolderWalk, VisitsEveryEntryOnceAndEachFolderAfterItsEntries)
{
    const Visited visited = walk(root);

    QByteArrayList expected;
    // The empty suffix stands for the root itself, which the walk visits too: seven entries in
    // all.
    for (const char* relative : {"", "/a.jpg", "/.hidden", "/sub", "/sub/deeper", "/sub/deeper/b.jpg", "/link"})
        expected.append(root + relative);
    // Equal sets show the same entries were visited; the size check then shows none was visited
    // twice.
    EXPECT_EQ(QSet<QByteArray>(visited.paths.begin(), visited.paths.end()),
              QSet<QByteArray>(expected.begin(), expected.end()));
    EXPECT_EQ(visited.paths.size(), expected.size());
    // Each folder comes after its entries: b.jpg before deeper, deeper before sub, and the root
    // last of all.
    EXPECT_LT(visited.indexOf(root + "/sub/deeper/b.jpg"), visited.indexOf(root + "/sub/deeper"));
    EXPECT_LT(visited.indexOf(root + "/sub/deeper"), visited.indexOf(root + "/sub"));
    EXPECT_EQ(visited.paths.last(), root);
    EXPECT_EQ(visited.types[visited.indexOf(root + "/link")], mode_t(S_IFLNK));
    EXPECT_TRUE(visited.walked.succeeded());
}

TEST_F(FolderWalk, ALinkNamedWithATrailingSeparatorIsNotEntered)
{
    const QByteArray link = root + "/link";
    // A trailing "//" would make the system resolve through the link, yet the walk gives one
    // entry, the link itself, named without the separators.
    const Visited visited = walk(link + "//");
    EXPECT_EQ(visited.paths, QByteArrayList{link});
    EXPECT_EQ(visited.types, QList<mode_t>{S_IFLNK});
}

TEST_F(FolderWalk, AFolderThatCannotBeReadIsVisitedWithoutItsEntries)
{
    // Permissions do not stop root, so the unreadable folder could not be made.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    ASSERT_TRUE(testsupport::writeFile(tree.filePath("sub/deeper/c.jpg"), "c"));
    // With no permissions at all, the folder can be seen from its parent but not listed.
    ASSERT_TRUE(QFile::setPermissions(tree.filePath("sub/deeper"), QFileDevice::Permissions()));

    const Visited visited = walk(root);
    // Permissions are given back before any check, so a failing ASSERT cannot leave a folder the
    // temporary directory cannot remove.
    QFile::setPermissions(tree.filePath("sub/deeper"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_NE(visited.indexOf(root + "/sub/deeper"), -1);
    EXPECT_EQ(visited.indexOf(root + "/sub/deeper/b.jpg"), -1);
    EXPECT_NE(visited.indexOf(root + "/a.jpg"), -1) << "the walk goes on past it";
    EXPECT_EQ(visited.walked.error, EACCES) << "and says what it could not read";
}

// A folder's descriptor listed twice gives its names twice, and the caller
// still reads it from its start: the listing moves no position of the
// caller's.
TEST_F(FolderWalk, ListingADescriptorLeavesItWhereItWas)
{
    // The same descriptor is listed twice by namesIn and then read by the caller with raw
    // getdents64; a positive count shows namesIn left its position at the folder's start.
    const int folderFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    const platform::FolderNames first = platform::namesIn(folderFd);
    const platform::FolderNames second = platform::namesIn(folderFd);
    char buffer[4096];
    const long readByCaller = syscall(SYS_getdents64, folderFd, buffer, sizeof buffer);
    ::close(folderFd);

    EXPECT_TRUE(first.io.succeeded() && second.io.succeeded());
    const QSet<QByteArray> names {"a.jpg", ".hidden", "sub", "link"};
    EXPECT_EQ(QSet<QByteArray>(first.names.begin(), first.names.end()), names);
    // A second listing gives the same names as the first, so nothing is used up by listing.
    EXPECT_EQ(first.names, second.names);
    EXPECT_GT(readByCaller, 0) << "the caller's descriptor was left at the folder's end";
}

} // namespace
