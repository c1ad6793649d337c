// The named states of the run-state record: what the close leaves of the
// last source.

#include "engine/RepairSteps.h"
#include "engine/RunState.h"
#include "engine/SaveFile.h"
#include "engine/ScratchFiles.h"
#include "engine/jpg_repair.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::withSegments;

// A source's work cut off inside it (the steps of jpg_repair::RepairFile
// without its own end, and a scratch file still held, one that outgrew
// memory and stands on the disk), then the close: nothing of that source is
// left for whatever comes next, neither its paths nor its scratch files.
TEST(RunState, TheCloseEndsTheLastSource)
{
    testsupport::resetRunState();
    QTemporaryDir dir;
    GlobalState& g = globalState;
    g.workFolder = dir.path() + "/work/";
    ASSERT_TRUE(QDir().mkpath(g.workFolder));
    const QString photo = dir.path() + "/photo.jpg";
    ASSERT_TRUE(testsupport::writeFile(photo, withSegments(encodeJpeg(64, 48), {appSegment(0xE1, {encodeJpeg(16, 12, 80)})})));
    g.sourcePath = photo;
    g.sourceName = "/photo.jpg";
    ASSERT_TRUE(testsupport::scanFile(photo, &jpg_repair::ScanSourceFile));
    SaveFile save;
    save.SaveRepaired();
    ASSERT_EQ(g.resultNames, QStringList({"/photo.jpg", "/photo_[T1].jpg"}));
    const QList<const QString*> sourcePaths = {&g.sourcePath, &g.sourceName, &g.outputPath, &g.thumbPath1,
        &g.tempFilePath, &g.rebuiltTempPath};
    for (const QString* path : sourcePaths)
        ASSERT_FALSE(path->isEmpty());

    const QString scratch = repairsteps::extractionPath();
    FILE* out = scratchfiles::rewrite(scratch).file;
    ASSERT_NE(out, nullptr);
    const QByteArray held(int(scratchfiles::kMemoryLimit) + 1, 'x');
    ASSERT_EQ(fwrite(held.constData(), 1, size_t(held.size()), out), size_t(held.size()));
    ASSERT_EQ(fclose(out), 0);
    ASSERT_TRUE(QFileInfo::exists(scratch));

    runstate::afterClose();

    for (const QString* path : sourcePaths)
        EXPECT_TRUE(path->isEmpty()) << path->toStdString();
    EXPECT_EQ(scratchfiles::sizeOf(scratch), -1);
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

} // namespace
