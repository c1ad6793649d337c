// Copying a repaired image into the save's destination: what is saved, what is
// kept, and that a failed copy leaves the existing file as it was.

#include "engine/SaveCopy.h"
#include "tests/support/FailingCall.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace testsupport;
using savecopy::Existing;
using savecopy::Status;

namespace {

class SaveCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + "/";
        source = root + "work.jpg";
        ASSERT_TRUE(writeFile(source, repaired));
        QDir().mkpath(root + "dest");
        target = root + "dest/photo.jpg";
    }
    // Only the target, never a leftover temporary file, in the destination.
    QStringList destEntries() const
    {
        return QDir(root + "dest").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QString root, source, target;
    const QByteArray repaired = repeated(0x5A, 300 * 1024);
    const QByteArray old = "the photo already saved";
};

TEST_F(SaveCopy, OutcomeAndTargetForEachCase)
{
    struct Case {
        const char* what;
        bool targetExists;
        bool sourceExists;
        Existing existing;
        Status outcome;
        bool targetIsNew;
    };
    const Case cases[] = {
        {"new target", false, true, Existing::Keep, Status::Saved, true},
        {"new target, replace asked", false, true, Existing::Replace, Status::Saved, true},
        {"existing target kept", true, true, Existing::Keep, Status::Kept, false},
        {"existing target replaced", true, true, Existing::Replace, Status::Saved, true},
        {"new target, refused if taken", false, true, Existing::Refuse, Status::Saved, true},
        {"existing target refused", true, true, Existing::Refuse, Status::Failed, false},
        {"no repaired image, existing kept", true, false, Existing::Replace, Status::NoSource, false},
        {"no repaired image, nothing made", false, false, Existing::Keep, Status::NoSource, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.targetExists) {
            ASSERT_TRUE(writeFile(target, old));
        }
        const QString from = c.sourceExists ? source : root + "missing.jpg";
        EXPECT_EQ(savecopy::copyRepaired(from, target, c.existing).status, c.outcome);
        if (c.targetIsNew) {
            EXPECT_EQ(readFile(target), repaired);
        } else if (c.targetExists) {
            EXPECT_EQ(readFile(target), old);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        EXPECT_EQ(destEntries(), (c.targetExists || c.targetIsNew) ? QStringList {"photo.jpg"} : QStringList {});
    }
}

// Something other than a file under the repaired image's name (a folder, a
// socket) is no image to save, as a missing one is: nothing is made.
TEST_F(SaveCopy, AnythingButAFileAtTheSourceIsNoImage)
{
    const QString folder = root + "folder.jpg";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socketPath = root + "socket.jpg";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    for (const QString& from : {folder, socketPath}) {
        SCOPED_TRACE(from.toStdString());
        EXPECT_EQ(savecopy::copyRepaired(from, target, Existing::Replace).status, Status::NoSource);
        EXPECT_TRUE(destEntries().isEmpty());
    }
    ::close(listening);
}

TEST_F(SaveCopy, FolderAtTheTargetIsNeverReplaced)
{
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(writeFile(target + "/inside.jpg", old));
    EXPECT_EQ(savecopy::copyRepaired(source, target, Existing::Replace).status, Status::Failed);
    EXPECT_EQ(readFile(target + "/inside.jpg"), old);
    EXPECT_EQ(destEntries(), QStringList {"photo.jpg"});
}

TEST_F(SaveCopy, MissingDestinationFolderFails)
{
    const savecopy::Outcome outcome = savecopy::copyRepaired(source, root + "gone/photo.jpg", Existing::Keep);
    EXPECT_EQ(outcome.status, Status::Failed);
    EXPECT_EQ(outcome.io.error, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(root + "gone"));
}

// A disk that fills up part way: the old file stays whole and no partial copy
// is left behind, whether or not a file was being replaced.
TEST_F(SaveCopy, CopyCutShortLeavesTheOldFileIntact)
{
    // A small image fits in one write; a large one takes many.
    const QByteArray small = repeated(0x33, 1000);
    for (bool targetExists : {true, false})
    for (bool large : {true, false}) {
        SCOPED_TRACE(std::string(targetExists ? "replacing" : "new") + (large ? ", large" : ", small"));
        ASSERT_TRUE(writeFile(source, large ? repaired : small));
        QFile::remove(target);
        if (targetExists) {
            ASSERT_TRUE(writeFile(target, old));
        }
        savecopy::Outcome outcome;
        {
            FileSizeLimit fullDisk(large ? 64 * 1024 : 64);
            outcome = savecopy::copyRepaired(source, target, Existing::Replace);
        }
        EXPECT_EQ(outcome.status, Status::Failed);
        EXPECT_EQ(outcome.io.error, EFBIG) << "the reason the disk gave";
        if (targetExists) {
            EXPECT_EQ(readFile(target), old);
        }
        EXPECT_EQ(destEntries(), targetExists ? QStringList {"photo.jpg"} : QStringList {});
    }
}

// A link under the target's name, dangling or not, may point anywhere: it is
// a conflict like a file, and the copy never writes where it points, not
// even on an answer to replace what is there.
TEST_F(SaveCopy, ALinkAtTheTargetIsNeverWrittenThrough)
{
    const QString outside = root + "outside/";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(writeFile(outside + "kept.jpg", old));
    struct Case {
        const char* what;
        QString pointsTo;
        Existing existing;
        Status status;
    };
    const Case cases[] = {
        {"dangling link", outside + "planted.jpg", Existing::Keep, Status::Kept},
        {"dangling link, replace asked", outside + "planted.jpg", Existing::Replace, Status::Failed},
        {"link to a file", outside + "kept.jpg", Existing::Keep, Status::Kept},
        {"link to a file, replace asked", outside + "kept.jpg", Existing::Replace, Status::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(c.pointsTo, target));
        EXPECT_EQ(savecopy::copyRepaired(source, target, c.existing).status, c.status);
        EXPECT_EQ(QFileInfo(target).symLinkTarget(), c.pointsTo);
        EXPECT_FALSE(QFileInfo::exists(outside + "planted.jpg"));
        EXPECT_EQ(readFile(outside + "kept.jpg"), old);
        EXPECT_EQ(destEntries(), QStringList {"photo.jpg"});
    }
}

// The copy is put on the disk before it takes the target's name: when that
// fails (the disk could not keep the bytes), nothing is saved, and after a
// power cut the name would still hold the old file, never a cut one.
TEST_F(SaveCopy, ACopyTheDiskCouldNotKeepIsNotSaved)
{
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "replacing" : "new");
        QFile::remove(target);
        if (targetExists) {
            ASSERT_TRUE(writeFile(target, old));
        }
        const int error = inChildWhereCallFails({SYS_fdatasync}, EIO, [&] {
            const savecopy::Outcome outcome = savecopy::copyRepaired(source, target, Existing::Replace);
            return outcome.status == Status::Failed ? outcome.io.error : 0;
        });
        EXPECT_EQ(error, EIO);
        if (targetExists) {
            EXPECT_EQ(readFile(target), old);
        }
        EXPECT_EQ(destEntries(), targetExists ? QStringList {"photo.jpg"} : QStringList {});
    }
}

// A source whose reading fails (the process's own memory at address 0, which
// nothing maps: every read of it is an I/O error) saves nothing.
TEST_F(SaveCopy, AReadErrorInTheSourceLeavesTheTargetAsItWas)
{
    const QString unreadable = QStringLiteral("/proc/self/mem");
    QFile probe(unreadable);
    char byte = 0;
    if (!QFileInfo(unreadable).isFile() || !probe.open(QIODevice::ReadOnly) || probe.read(&byte, 1) >= 0)
        GTEST_SKIP() << "no source here whose reads fail";
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "replacing" : "new");
        QFile::remove(target);
        if (targetExists) {
            ASSERT_TRUE(writeFile(target, old));
        }
        const savecopy::Outcome outcome = savecopy::copyRepaired(unreadable, target, Existing::Replace);
        EXPECT_EQ(outcome.status, Status::Failed);
        EXPECT_NE(outcome.io.error, 0);
        if (targetExists) {
            EXPECT_EQ(readFile(target), old);
        }
        EXPECT_EQ(destEntries(), targetExists ? QStringList {"photo.jpg"} : QStringList {});
    }
}

// A replaced photo keeps the permissions the user gave it.
TEST_F(SaveCopy, AReplacedFileKeepsItsPermissions)
{
    const QByteArray path = QFile::encodeName(target);
    for (const mode_t kept : {mode_t(0640), mode_t(0444)}) {
        SCOPED_TRACE(kept);
        QFile::remove(target);
        ASSERT_TRUE(writeFile(target, old));
        ASSERT_EQ(::chmod(path.constData(), kept), 0);
        EXPECT_EQ(savecopy::copyRepaired(source, target, Existing::Replace).status, Status::Saved);
        EXPECT_EQ(readFile(target), repaired);
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, kept);
    }
}

QByteArray plantedPath;

void plantFile()
{
    const int fd = ::open(plantedPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        (void)!::write(fd, "planted", 7);
        ::close(fd);
    }
}

// A name that was free when the copy began may be taken by the time the copy
// is whole (another program saved there meanwhile): what stands there then
// was never asked about, and stays as it is.
TEST_F(SaveCopy, ANameTakenDuringTheCopyIsNeverReplaced)
{
    plantedPath = QFile::encodeName(target);
    for (const Existing existing : {Existing::Keep, Existing::Replace, Existing::Refuse}) {
        SCOPED_TRACE(int(existing));
        QFile::remove(target);
        const int status = inChildWhereCallRunsInstead({SYS_fdatasync}, plantFile, [&] {
            return int(savecopy::copyRepaired(source, target, existing).status);
        });
        ASSERT_NE(status, 255) << "no way here to act in the middle of a copy";
        EXPECT_EQ(status, int(existing == Existing::Keep ? Status::Kept : Status::Failed));
        EXPECT_EQ(readFile(target), QByteArray("planted"));
        EXPECT_EQ(destEntries(), QStringList {"photo.jpg"});
    }
}

} // namespace
