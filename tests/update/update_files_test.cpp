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

} // namespace
