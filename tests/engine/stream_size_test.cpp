// streamsize: the size of a file read from disk, of one being written and of
// a scratch file in memory, each left where it stood; a stream that cannot be
// measured is never an empty file.

#include "engine/ReadFailure.h"
#include "engine/ScratchFiles.h"
#include "engine/StreamSize.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace testsupport;

namespace {

class StreamSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetRunState();
    }
    void TearDown() override { scratchfiles::discardAll(); }
    QTemporaryDir dir;
};

TEST_F(StreamSize, EachKindOfStreamIsMeasuredAndLeftWhereItStood)
{
    const QString empty = dir.filePath("empty.bin");
    ASSERT_TRUE(writeFile(empty, {}));
    const QString sparse = dir.filePath("sparse.bin");
    const int64_t sparseSize = (int64_t(1) << 31) + 12347;
    ASSERT_TRUE(writeFileAt(sparse, sparseSize - 2, QByteArray::fromHex("ffd9")));
    const QString written = dir.filePath("written.bin");

    struct Case {
        const char* kind;
        FILE* file;
        int64_t size;
        off_t standing;
    };
    Case cases[] = {
        {"an empty file", fopen(empty.toUtf8().constData(), "rb"), 0, 0},
        {"a file past 2 GiB", fopen(sparse.toUtf8().constData(), "rb"), sparseSize, 5},
        // Its bytes are still in the stream's buffer.
        {"a file being written", fopen(written.toUtf8().constData(), "wb+"), 10, 4},
        {"a scratch file in memory", scratchfiles::rewrite(dir.filePath("scratch/temp.jpg")).file, 10, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(c.file, nullptr);
        if (c.size == 10) {
            ASSERT_EQ(fwrite("0123456789", 1, 10, c.file), 10u);
        }
        ASSERT_EQ(fseeko(c.file, c.standing, SEEK_SET), 0);
        EXPECT_EQ(streamsize::of(c.file), std::optional<int64_t>(c.size));
        EXPECT_EQ(streamsize::ofInput(c.file), std::optional<int64_t>(c.size));
        EXPECT_EQ(ftello(c.file), c.standing);
        fclose(c.file);
    }
    EXPECT_FALSE(readfailure::seen());
}

TEST_F(StreamSize, AStreamThatCannotBeMeasuredIsAFailedReadNeverAnEmptyFile)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    FILE* pipeIn = fdopen(ends[0], "rb");
    ASSERT_NE(pipeIn, nullptr);
    close(ends[1]);

    errno = 0;
    EXPECT_EQ(streamsize::of(pipeIn), std::nullopt);
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_FALSE(readfailure::seen());
    EXPECT_EQ(streamsize::ofInput(pipeIn), std::nullopt);
    EXPECT_TRUE(readfailure::seen());
    EXPECT_EQ(globalState.sourceRead.error, ESPIPE);
    fclose(pipeIn);

    // No stream: its open failed and said so already.
    resetRunState();
    EXPECT_EQ(streamsize::ofInput(nullptr), std::optional<int64_t>(0));
    EXPECT_FALSE(readfailure::seen());
}

} // namespace
