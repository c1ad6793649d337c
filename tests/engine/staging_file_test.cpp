// The staging file an output is written to: made only where nothing stands,
// so that nothing under its name is written through or taken over; and a
// clearing of stale staging files that removes only what it locked.

#include "engine/StagingFile.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// What stands under the next staging name when a write begins: a link to a
// file outside the folder, a link to nothing, or another writer's file. Each
// stays as it was; the write goes to a name of its own and arrives whole.
TEST(StagingFile, WhatStandsUnderTheNextNameIsNeverWrittenThroughNorTaken)
{
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QByteArray plantedName = "~staging-planted.part";
    const QString planted = folder.path() + "/" + QString::fromLatin1(plantedName);
    const QString outsideFile = outside.path() + "/photo.jpg";
    const QByteArray standing = "what stood there before";
    const struct {
        const char* what;
        std::function<bool()> plant;
        std::function<bool()> untouched;
    } cases[] = {
        {"a link to a file outside",
            [&] { return writeFile(outsideFile, standing) && QFile::link(outsideFile, planted); },
            [&] { return QFileInfo(planted).isSymLink() && readFile(outsideFile) == standing; }},
        {"a link to nothing", [&] { return QFile::link(outsideFile, planted); },
            [&] { return QFileInfo(planted).isSymLink() && !QFileInfo::exists(outsideFile); }},
        {"another writer's file", [&] { return writeFile(planted, standing); },
            [&] { return !QFileInfo(planted).isSymLink() && readFile(planted) == standing; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(planted);
        QFile::remove(outsideFile);
        ASSERT_TRUE(c.plant());
        // The planted name comes first, then names nobody holds.
        int tries = 0;
        const platform::StandIn<QByteArray()> nextName(staging::freshName,
            [&] { return ++tries == 1 ? plantedName : "~staging-" + QByteArray::number(tries) + ".part"; });
        const QString result = folder.path() + "/result.jpg";
        {
            staging::File file(folder.path());
            ASSERT_TRUE(file.created().succeeded());
            const platform::OpenedStream opened = file.openStream();
            ASSERT_NE(opened.file, nullptr);
            ASSERT_EQ(std::fwrite("new bytes", 1, 9, opened.file), 9u);
            ASSERT_EQ(std::fclose(opened.file), 0);
            EXPECT_TRUE(file.moveTo(result).succeeded());
        }
        EXPECT_GE(tries, 2);
        EXPECT_TRUE(c.untouched());
        EXPECT_FALSE(QFileInfo(result).isSymLink());
        EXPECT_EQ(readFile(result), "new bytes");
        QFile::remove(result);
    }
}

// The staging name a clearing run has just locked, and what another run does
// at that moment: a second clearing run removes the stale file, and a live
// writer makes its own, locked, under the same name (as a fresh random name
// may come out).
QByteArray racedName;
const QByteArray liveBytes = "a live writer's bytes";
bool raced = false;

void replaceWithALiveWritersFile()
{
    raced = true;
    ::unlink(racedName.constData());
    const int fd = ::open(racedName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Held, as the writer holds it while it writes: the descriptor stays open.
    if (::flock(fd, LOCK_EX) == 0)
        (void)!::write(fd, liveBytes.constData(), size_t(liveBytes.size()));
}

// Between the clearing's lock on a stale file and its removal, the name may
// come to hold another writer's file: that file is not the one it locked,
// and it stays.
TEST(StagingFile, ClearingRemovesOnlyTheFileItLocked)
{
    QTemporaryDir folder;
    const QString stale = folder.path() + "/~staging-raced.part";
    ASSERT_TRUE(writeFile(stale, "a killed run's bytes"));
    racedName = QFile::encodeName(stale);

    enum Outcome { LiveFileKept, LiveFileRemoved, LiveFileChanged, Told, NotRaced };
    // The clearing's lock is the only one that asks not to wait.
    const int outcome = testsupport::inChildWhereCallRunsInstead({SYS_flock, 1, 0xFFFFFFFF, LOCK_EX | LOCK_NB},
        replaceWithALiveWritersFile, [&] {
            const QList<staging::Uncleared> uncleared = staging::removeStale(folder.path());
            if (!raced)
                return int(NotRaced);
            if (!uncleared.isEmpty())
                return int(Told);
            if (!QFileInfo::exists(stale))
                return int(LiveFileRemoved);
            return int(readFile(stale) == liveBytes ? LiveFileKept : LiveFileChanged);
        });
    ASSERT_NE(outcome, 255) << "no way here to act in the middle of a clearing";
    EXPECT_EQ(outcome, int(LiveFileKept)) << "1: the live writer's file was removed, 2: it was changed, "
                                             "3: the clearing told a failure, 4: nothing raced it";
}

// A file that another name holds too (a photo hard-linked under a staging
// name) is no writer's leftover: the clearing leaves that name as it is, so
// the photo keeps every name it had.
TEST(StagingFile, ClearingLeavesAFileThatAnotherNameHolds)
{
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString photo = elsewhere.path() + "/photo.jpg";
    ASSERT_TRUE(writeFile(photo, "the user's photo"));
    const QString staged = folder.path() + "/~staging-linked.part";
    ASSERT_EQ(::link(QFile::encodeName(photo).constData(), QFile::encodeName(staged).constData()), 0);

    EXPECT_TRUE(staging::removeStale(folder.path()).isEmpty());
    EXPECT_EQ(readFile(staged), "the user's photo");
    EXPECT_EQ(readFile(photo), "the user's photo");
}

// A file system that refuses the no-replace rename (EINVAL, as some network
// file systems answer) gets the plain one, which still goes through the
// folder the staging file was made in: not through the working folder, and
// not through a link put in that folder's place meanwhile.
TEST(StagingFile, WhereTheNoReplaceRenameIsRefusedThePlainOneLandsInTheFilesOwnFolder)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/work";
    const QString moved = root.path() + "/moved away";
    const QString elsewhere = root.path() + "/elsewhere";
    const QString working = root.path() + "/working folder";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere) && QDir().mkpath(working));

    enum Outcome { Landed, NotRefused, NotMade, NotWritten, NotSwapped, MoveFailed };
    const int outcome = testsupport::inChildWhereCallFails({SYS_renameat2, 4, RENAME_NOREPLACE, RENAME_NOREPLACE},
        EINVAL, [&] {
            if (::chdir(QFile::encodeName(working).constData()) != 0)
                return int(NotSwapped);
            // The filter is in place: a no-replace rename of nothing is refused as the file system would.
            if (::syscall(SYS_renameat2, AT_FDCWD, "none", AT_FDCWD, "other", RENAME_NOREPLACE) == 0 || errno != EINVAL)
                return int(NotRefused);
            staging::File staged(folder);
            if (!staged.created().succeeded())
                return int(NotMade);
            const platform::OpenedStream out = staged.openStream();
            if (out.file == nullptr || std::fputs("the photo", out.file) < 0 || std::fclose(out.file) != 0)
                return int(NotWritten);
            if (!QDir().rename(folder, moved) || !QFile::link(elsewhere, folder))
                return int(NotSwapped);
            return int(staged.moveTo(folder + "/p.jpg", staging::File::Taken::Refused).succeeded() ? Landed : MoveFailed);
        });
    ASSERT_NE(outcome, 255) << "no filter can be set here";
    ASSERT_EQ(outcome, int(Landed)) << "1: the rename was not refused, 2-4: no staging file, 5: the move failed";
    EXPECT_EQ(readFile(moved + "/p.jpg"), "the photo");
    EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {"p.jpg"});
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(working).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace

namespace {

// The folder a staging file was made in is swapped for a link to another
// folder before the file takes its name: the file still lands in the folder
// it was made in. A folder the program made not to be a link is refused when
// a link already stands there. Nothing reaches the other folder.
TEST(StagingFile, ALinkPutInTheFoldersPlaceIsNeverWrittenThrough)
{
    QTemporaryDir root;
    const QString folder = root.path() + "/Thumbnail Repaired";
    const QString moved = root.path() + "/moved away";
    const QString elsewhere = root.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    {
        staging::File staged(folder, platform::FinalLink::NotFollowed);
        ASSERT_TRUE(staged.created().succeeded());
        const platform::OpenedStream out = staged.openStream();
        ASSERT_NE(out.file, nullptr);
        std::fputs("the thumbnail", out.file);
        ASSERT_EQ(std::fclose(out.file), 0);
        ASSERT_TRUE(QDir().rename(folder, moved));
        ASSERT_TRUE(QFile::link(elsewhere, folder));
        EXPECT_TRUE(staged.moveTo(folder + "/p_[T1].jpg").succeeded());
    }
    EXPECT_EQ(readFile(moved + "/p_[T1].jpg"), "the thumbnail");
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    staging::File refused(folder, platform::FinalLink::NotFollowed);
    EXPECT_EQ(refused.created().error, ENOTDIR);
    EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
