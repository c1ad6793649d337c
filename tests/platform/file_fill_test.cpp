// Overwriting a file in place says whether every byte was written.

#include "platform/FileFill.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileFill, FillsTheWholeFileOrSaysItCouldNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    const QByteArray photo(3 << 20, char(0x33));
    ASSERT_TRUE(testsupport::writeFile(path, photo));
    {
        // A file that takes no writes: nothing is filled, and the fill says so.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(platform::fillFile(file, 0).succeeded());
    }
    EXPECT_EQ(testsupport::readFile(path), photo);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(platform::fillFile(file, 0).succeeded());
    }
    EXPECT_EQ(testsupport::readFile(path), QByteArray(photo.size(), 0));
}

} // namespace
