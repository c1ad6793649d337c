// SaveFile::CopyFileTo and SaveFile::CopyRangeTo: the rebuilt temporary file
// copied whole or cut to its length.

#include "tests/engine/ExtractionHarness.h"

using namespace extractionharness;
using namespace testsupport;

namespace {

TEST_F(Extraction, FileCopies)
{
    globalState.rebuiltTempPath = dir.filePath("rebuilt.jpg");
    const QByteArray rebuilt = randomBytes(2049, 11);
    ASSERT_TRUE(writeFile(globalState.rebuiltTempPath, rebuilt));

    EXPECT_EQ(written([&](FILE* f) { (void)save.CopyFileTo(f); }), rebuilt);

    struct { int64_t copyLength; int expected; } ranges[] = {{0, 0}, {-5, 0}, {1024, 1024}, {2049, 2049}, {5000, 2049}};
    for (const auto& r : ranges) {
        globalState.copyLength = r.copyLength;
        EXPECT_EQ(written([&](FILE* f) { (void)save.CopyRangeTo(f); }), rebuilt.left(r.expected)) << r.copyLength;
    }

    // A rebuilt image that cannot be opened writes nothing and says so: an
    // empty output must never pass for a repaired image.
    globalState.rebuiltTempPath = dir.filePath("missing.jpg");
    globalState.copyLength = 100;
    platform::IoOutcome whole = platform::IoOutcome::ok(), range = platform::IoOutcome::ok();
    EXPECT_TRUE(written([&](FILE* f) { whole = save.CopyFileTo(f); }).isEmpty());
    EXPECT_TRUE(written([&](FILE* f) { range = save.CopyRangeTo(f); }).isEmpty());
    EXPECT_EQ(whole.error, ENOENT);
    EXPECT_EQ(range.error, ENOENT);

    // No rebuilt image at all has the same reason, never one left over from
    // an earlier call.
    globalState.rebuiltTempPath.clear();
    EXPECT_TRUE(written([&](FILE* f) { errno = EXDEV; whole = save.CopyFileTo(f); }).isEmpty());
    EXPECT_TRUE(written([&](FILE* f) { errno = EXDEV; range = save.CopyRangeTo(f); }).isEmpty());
    EXPECT_EQ(whole.error, ENOENT);
    EXPECT_EQ(range.error, ENOENT);
}

} // namespace
