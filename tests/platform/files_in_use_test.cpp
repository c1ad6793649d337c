// Whether a folder tree is still in use: held open by another process, or,
// when that cannot be told, taken as in use, so that a live copy's folder is
// never taken for a dead one's.

#include "platform/FilesInUse.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>

namespace {

class FilesInUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        file = tree.filePath("installer.run");
        ASSERT_TRUE(testsupport::writeFile(file, "#!/bin/sh\n"));
    }
    // The answer, in a child process in which call fails with EIO.
    int inUseWhere(const testsupport::FailingCall& call)
    {
        const QByteArray folder = QFile::encodeName(tree.path());
        return testsupport::inChildWhereCallFails(call, EIO, [&folder] { return platform::folderInUse(folder) ? 1 : 0; });
    }

    QTemporaryDir tree;
    QString file;
};

TEST_F(FilesInUse, AFileAnotherProcessHoldsOpenIsInUse)
{
    EXPECT_FALSE(platform::folderInUse(QFile::encodeName(tree.path())));
    QProcess holder;
    holder.start("sh", {"-c", "exec 3<\"$0\"; echo held; exec sleep 30", file});
    ASSERT_TRUE(holder.waitForReadyRead(testsupport::kStateWaitMs));
    EXPECT_TRUE(platform::folderInUse(QFile::encodeName(tree.path())));
    holder.kill();
    holder.waitForFinished();
}

TEST_F(FilesInUse, WhatCannotBeReadCountsAsInUse)
{
    // The listing of /proc: a folder opened through a link under its own
    // name, unlike the tree's folders.
    const testsupport::FailingCall procListing {SYS_openat, 2, O_DIRECTORY | O_NOFOLLOW, O_DIRECTORY};
    const struct {
        const char* what;
        testsupport::FailingCall call;
    } cases[] = {
        {"/proc cannot be listed", procListing},
        {"the tree cannot be listed", {SYS_getdents64}},
    };
    ASSERT_EQ(inUseWhere({SYS_fdatasync}), 0) << "nobody holds the file";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inUseWhere(c.call), 1);
    }
}

} // namespace
