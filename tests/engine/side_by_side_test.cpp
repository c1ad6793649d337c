// Several copies of the program at once: each works in a folder of its own,
// so copies side by side give exactly what one copy alone gives, and a copy's
// folder is gone when it ends.

#include "engine/RepairSource.h"
#include "engine/RunState.h"
#include "state/RepairResult.h"
#include "state/GlobalState.h"
#include "platform/TempFolder.h"
#include "tests/support/ChildStep.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const char kWorkVariable[] = "HALVORA_SIDE_BY_SIDE_WORK";
// The starter's temporary folder: every test program gets its own, and the
// copies must share one, as copies of the program do.
const char kTempVariable[] = "HALVORA_SIDE_BY_SIDE_TMP";

std::unique_ptr<QProcess> startCopy(const QString& work)
{
    auto copy = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kWorkVariable, work);
    environment.insert(kTempVariable, QDir::tempPath());
    copy->setProcessEnvironment(environment);
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->start(QCoreApplication::applicationFilePath(), testsupport::childStepArguments("SideBySide.OneCopyRepairsTheFixtures"));
    return copy;
}

} // namespace

// The copy that startCopy() starts: repairs every real fixture into the work
// folder the starter named, and notes its own temporary folder there.
HALVORA_CHILD_STEP(SideBySide, OneCopyRepairsTheFixtures)
{
    const QString work = qEnvironmentVariable(kWorkVariable);
    ASSERT_FALSE(work.isEmpty());
    qputenv("TMPDIR", qgetenv(kTempVariable));
    ASSERT_EQ(QDir::tempPath(), qEnvironmentVariable(kTempVariable));
    testsupport::resetRunState();
    QDir().mkpath(work + "/Thumbnail Repaired");
    const QDir fixtures(testsupport::fixturePath(""));
    const QString sources = work + "/../sources-" + QFileInfo(work).fileName() + "/";
    QDir().mkpath(sources);
    for (const QString& name : testsupport::fixtureImages()) {
        ASSERT_TRUE(testsupport::writeFile(sources + name, testsupport::readFile(fixtures.filePath(name))));
        (void)repairSource(sources + name, work + "/");
        runstate::clearResults();
    }
    QDir(sources).removeRecursively();
    testsupport::writeFile(work + "/../folder-" + QFileInfo(work).fileName(), platform::systemTempFolder().toUtf8());
}

TEST(SideBySide, CopiesGiveWhatOneCopyAloneGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto alone = startCopy(dir.filePath("alone"));
    ASSERT_TRUE(alone->waitForFinished(120000));
    ASSERT_EQ(alone->exitCode(), 0);
    const QMap<QString, QByteArray> expected = testsupport::contentsBelow(dir.filePath("alone"));
    ASSERT_FALSE(expected.isEmpty());

    constexpr int kCopies = 6;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i)
        copies.push_back(startCopy(dir.filePath(QString("copy%1").arg(i))));
    QStringList folders;
    for (int i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(copies[size_t(i)]->waitForFinished(120000));
        EXPECT_EQ(copies[size_t(i)]->exitCode(), 0);
        EXPECT_EQ(testsupport::contentsBelow(dir.filePath(QString("copy%1").arg(i))), expected);
        folders << QString::fromUtf8(testsupport::readFile(dir.filePath(QString("folder-copy%1").arg(i))));
    }
    // Each copy had a folder of its own inside the private folder, and
    // removed it when it ended.
    folders.removeDuplicates();
    EXPECT_EQ(folders.size(), kCopies);
    // The private folder is the one this copy's own folder lies in.
    const QString privateFolder = QFileInfo(platform::systemTempFolder()).path();
    for (const QString& folder : folders) {
        EXPECT_TRUE(folder.startsWith(privateFolder + "/")) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
    }
}
