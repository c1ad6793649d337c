// The files of a download: a new file under its name, never one reached
// through a link, and why one could not be stored, in the program's words.

#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"
#include "tests/update/GermanLocale.h"
#include "update/UpdateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

QByteArray downloadName;
QByteArray linkTarget;

// Another process at the moment the download frees its name: the name is
// freed, and at once a link stands there again.
void freeAndPlantLink()
{
    // Not unlinkat, the call that is trapped: trapped again here, it would end the process.
    ::syscall(SYS_unlink, downloadName.constData());
    (void)!::symlink(linkTarget.constData(), downloadName.constData());
}

// A link planted between the freeing of the name and the open is refused,
// and its target keeps its bytes.
TEST(UpdateFiles, ALinkPlantedAsTheDownloadOpensIsRefusedNeverWrittenThrough)
{
#ifndef SYS_unlink
    GTEST_SKIP() << "no unlink call here to act in place of";
#else
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QString name = folder.path() + "/CorvaneZentrikRepairforJPEG.exe";
    const QString target = outside.path() + "/elsewhere";
    ASSERT_TRUE(writeFile(target, "a file outside the update folder"));
    ASSERT_TRUE(writeFile(name, "an earlier download"));
    downloadName = QFile::encodeName(name);
    linkTarget = QFile::encodeName(target);
    const int status = testsupport::inChildWhereCallRunsInstead({SYS_unlinkat}, freeAndPlantLink, [&] {
        DownloadFile file(name);
        if (!updatefiles::openDownload(file).succeeded())
            return 1;
        file.write("downloaded bytes");
        file.close();
        return 0;
    });
    ASSERT_NE(status, 255) << "no way here to act in the middle of the open";
    EXPECT_EQ(status, 1) << "the download opened through the planted link";
    EXPECT_EQ(readFile(target), "a file outside the update folder");
    EXPECT_TRUE(QFileInfo(name).isSymLink());
#endif
}

// A disk that is full is said in the program's words whatever the user's
// language: its reason comes from the write's errno, not from the system's
// text for it, which follows the locale (and which Qt gives in English for
// a full disk). /dev/full answers every write as a full disk does.
TEST(UpdateFiles, AFullDiskIsToldInTheProgramsWordsInAnyLanguage)
{
    const updatetest::GermanLocale german;
    if (!german.active())
        GTEST_SKIP() << "no German locale could be made here";
    ASSERT_NE(QString::fromLocal8Bit(std::strerror(ENOSPC)), QStringLiteral("No space left on device"));
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    DownloadFile file("/dev/full");
    file.openOn(fd);
    EXPECT_EQ(file.write(QByteArray(4096, 'i')), -1);
    EXPECT_EQ(file.errorString(), "no space left on the disk");
    EXPECT_EQ(updatefiles::closeDownload(file), "no space left on the disk");
}

// A file system that keeps writes back (NFS) may say only at the close that
// they were lost: the download is then not whole, and the close's reason is
// its failure, in finish(), in the error string and as the user is told it.
TEST(UpdateFiles, AFailedCloseIsTheDownloadsFailure)
{
    QTemporaryDir folder;
    const QString name = folder.path() + "/CorvaneZentrikRepairforJPEG.exe";
    const QByteArray bytes = "downloaded bytes";
    const struct {
        int error;
        QString reason;
    } cases[] = {
        {EIO, "input/output error"},
        {EDQUOT, "no space left on the disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        enum Outcome { Told, NotWritten, NotFailed, ToldOtherwise };
        const int outcome = testsupport::inChildWhereCallFails({SYS_close, 0, 0xFFFFFFFF, uint32_t(fd)}, c.error, [&] {
            DownloadFile file(name);
            file.openOn(fd);
            if (file.write(bytes) != bytes.size())
                return int(NotWritten);
            if (file.finish().error != c.error)
                return int(NotFailed);
            const bool told = file.errorString() == c.reason && updatefiles::closeDownload(file) == c.reason;
            return int(told ? Told : ToldOtherwise);
        });
        ::close(fd);
        ASSERT_NE(outcome, 255) << "no filter can be set here";
        EXPECT_EQ(outcome, int(Told)) << "1: the write failed, 2: the close's failure was lost, 3: another reason";
    }
}

// A write that a signal interrupts before it wrote anything (EINTR) is
// tried again: the download goes on, and the file holds every byte once.
TEST(UpdateFiles, AnInterruptedWriteIsTriedAgainAndTheFileIsWhole)
{
    QTemporaryDir folder;
    const QString name = folder.path() + "/CorvaneZentrikRepairforJPEG.exe";
    QByteArray bytes;
    for (int i = 0; bytes.size() < 256 * 1024; ++i)
        bytes += QByteArray::number(i) + ' ';
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    enum Outcome { Whole, WriteFailed, CloseFailed };
    const int outcome = testsupport::inChildWhereFirstCallFails({SYS_write, 0, 0xFFFFFFFF, uint32_t(fd)}, EINTR, [&] {
        DownloadFile file(name);
        file.openOn(fd);
        if (file.write(bytes) != bytes.size())
            return int(WriteFailed);
        return int(file.finish().succeeded() ? Whole : CloseFailed);
    });
    ::close(fd);
    ASSERT_NE(outcome, 255) << "no filter can be set here";
    ASSERT_NE(outcome, 254) << "the download made no write the filter saw";
    EXPECT_EQ(outcome, int(Whole))
        << "1: the interrupted write failed the download, 2: the close failed, -1: the child never ended";
    EXPECT_EQ(readFile(name), bytes);
}

} // namespace
