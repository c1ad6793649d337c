/*
 * Tests a scratch-file store whose files are written through the FILE* that scratchfiles::rewrite
 * returns. Contents up to kMemoryLimit stay in memory; larger contents go to a file on disk under
 * the same path. The tests write with rewriteWith in 70000-byte pieces, read back through
 * bytecopy::InputFile, and compare against the deterministic bytes of pattern. The fixture calls
 * discardAll after every test, so no scratch file, in memory or on disk, reaches the next test.
 */
#include "engine/ByteCopy.h"
#include "engine/ScratchFiles.h"
#include "engine/StreamSize.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

using namespace testsupport;

namespace {

// Bytes that differ from their neighbours and do not repeat every 256 positions: i*7 alone would,
// and i/251 shifts each later run. For example, i=1 gives 7 and i=251 gives 1758, stored as 222,
// so a misplaced or repeated piece shows as a mismatch.
QByteArray pattern(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    char* data = bytes.data();
    for (qsizetype i = 0; i < count; ++i)
        data[i] = char(i * 7 + i / 251);
    return bytes;
}

// Writes bytes into the scratch file at path in pieces, as the writers do.
void rewriteWith(const QString& path, const QByteArray& bytes)
{
    // rewrite hands back a struct; only its stream is used here, and it is closed below like any
    // stdio stream.
    FILE* out = scratchfiles::rewrite(path).file;
    ASSERT_NE(out, nullptr);
    // Each piece is 70000 bytes except the last. A short fwrite fails the ASSERT, which returns
    // only from this helper, not from the calling test.
    for (int64_t at = 0; at < bytes.size(); at += 70000)
        ASSERT_EQ(fwrite(bytes.constData() + at, 1, size_t(std::min<int64_t>(70000, bytes.size() - at)), out),
                  size_t(std::min<int64_t>(70000, bytes.size() - at)));
    ASSERT_EQ(fclose(out), 0);
}

QByteArray readBack(const QString& path)
{
    bytecopy::InputFile in(path);
    // The marker text makes a file that cannot be opened fail a comparison visibly, where an empty
    // result could match expected empty contents.
    if (!in)
        return "(none)";
    QByteArray bytes;
    char piece[4096];
    for (size_t got; (got = fread(piece, 1, sizeof piece, in.get())) > 0;)
        bytes.append(piece, qsizetype(got));
    return bytes;
}

class ScratchFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Scratch contents live outside the temporary folder when held in memory, so they are dropped
    // here explicitly.
    void TearDown() override { scratchfiles::discardAll(); }
    QTemporaryDir dir;
};

TEST_F(ScratchFiles, SmallContentsStayInMemoryAndEveryRewriteStartsEmpty)
{
    const QString path = dir.filePath("scratch//temp.jpg");
    rewriteWith(path, pattern(5000));
    // 5000 bytes stay in memory, so nothing appears at the path on disk.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(scratchfiles::sizeOf(path), 5000);
    // The same file whatever separators its path is written with.
    EXPECT_EQ(readBack(dir.filePath("scratch/temp.jpg")), pattern(5000));

    rewriteWith(path, pattern(300));
    // Reading back 300 bytes, not 300 followed by the old 4700, shows the rewrite began from an
    // empty file.
    EXPECT_EQ(readBack(path), pattern(300));

    scratchfiles::discard(path);
    // After discard the path is unknown: its size reads -1 and it cannot be opened.
    EXPECT_EQ(scratchfiles::sizeOf(path), -1);
    EXPECT_EQ(scratchfiles::openForReading(path), nullptr);
}

TEST_F(ScratchFiles, LargeContentsMoveToDiskAndAreWipedWhenDropped)
{
    const QString path = dir.filePath("scratch/rebuilt.jpg");
    const QByteArray large = pattern(scratchfiles::kMemoryLimit + 123457);
    rewriteWith(path, large);
    EXPECT_EQ(readFile(path), large);
    EXPECT_EQ(readBack(path), large);
    // The disk copy grants no read permission to group or others.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A rewrite empties the file on disk in place; small contents go back
    // to memory, large ones to the same file.
    rewriteWith(path, pattern(10));
    EXPECT_EQ(readFile(path), QByteArray());
    EXPECT_EQ(readBack(path), pattern(10));
    rewriteWith(path, large.left(large.size() - 1));
    EXPECT_EQ(readFile(path), large.left(large.size() - 1));

    scratchfiles::discardAll();
    EXPECT_FALSE(QFileInfo::exists(path));
    // discardAll removes the disk file itself, leaving the scratch folder empty.
    EXPECT_TRUE(QDir(dir.filePath("scratch")).isEmpty());
}

// A scratch file that outgrows memory where the disk refuses it fails its
// write with the disk's own reason, never passes for written.
TEST_F(ScratchFiles, AWriteTheDiskRefusesFailsWithItsReason)
{
    // A plain file named "file" stands where the second case needs a folder, so its scratch file
    // cannot be created on disk.
    ASSERT_TRUE(writeFile(dir.filePath("file"), "in the way"));
    const struct {
        const char* what;
        QString path;
        int64_t sizeLimit;
        int error;
    } cases[] = {
        {"full disk", dir.filePath("scratch/rebuilt.jpg"), 1 << 20, EFBIG},
        {"no scratch folder", dir.filePath("file/rebuilt.jpg"), 0, ENOTDIR},
    };
    const QByteArray large = pattern(scratchfiles::kMemoryLimit + 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* out = scratchfiles::rewrite(c.path).file;
        ASSERT_NE(out, nullptr);
        std::optional<FileSizeLimit> fullDisk;
        // Only the full-disk case holds a size limit, and only across the write; it is reset
        // before the checks run.
        if (c.sizeLimit > 0)
            fullDisk.emplace(c.sizeLimit);
        errno = 0;
        // fflush pushes the buffered tail to the disk, so a refusal of that last part also shows
        // as a failure.
        const bool written = fwrite(large.constData(), 1, size_t(large.size()), out) == size_t(large.size())
            && fflush(out) == 0;
        // errno is saved at once, before the reset and the checks can overwrite it.
        const int error = errno;
        fullDisk.reset();
        EXPECT_FALSE(written);
        EXPECT_TRUE(ferror(out));
        EXPECT_EQ(error, c.error);
        fclose(out);
    }
}

TEST_F(ScratchFiles, ALinkUnderTheNameIsReplacedNeverWrittenThrough)
{
    const QString target = dir.filePath("user-photo.jpg");
    ASSERT_TRUE(writeFile(target, "keep me"));
    QDir().mkpath(dir.filePath("scratch"));
    const QString path = dir.filePath("scratch/temp.jpg");
    ASSERT_TRUE(QFile::link(target, path));

    // One byte over the limit forces the contents onto disk, where writing through the link would
    // reach the target.
    rewriteWith(path, pattern(scratchfiles::kMemoryLimit + 1));
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    scratchfiles::discard(path);
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
}

TEST_F(ScratchFiles, TruncateEmptiesScratchFilesAndFilesOnDisk)
{
    const QString scratch = dir.filePath("scratch/temp.jpg");
    const QString onDisk = dir.filePath("plain.jpg");
    // A scratch stream and a plain fopen stream go through the same steps, so truncate is checked
    // on both kinds.
    FILE* streams[] = {scratchfiles::rewrite(scratch).file, fopen(onDisk.toUtf8().constData(), "wb+")};
    for (FILE* out : streams) {
        ASSERT_NE(out, nullptr);
        fwrite("first pass", 1, 10, out);
        ASSERT_TRUE(scratchfiles::truncate(out).succeeded());
        fwrite("second", 1, 6, out);
        // 10 bytes, then a truncate, then 6 bytes leave a size of 6, not 16.
        EXPECT_EQ(streamsize::of(out), std::optional<int64_t>(6));
        fclose(out);
    }
    EXPECT_EQ(readBack(scratch), QByteArray("second"));
    EXPECT_EQ(readFile(onDisk), QByteArray("second"));
}

} // namespace
