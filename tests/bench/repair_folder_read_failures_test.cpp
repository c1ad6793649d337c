// repair_folder over sources and folders it cannot read, run as a user runs
// it: a source without read permission, and one failed system call (EIO, as
// from a failing card) injected by strace at each open, stat, seek, read,
// directory read and flush to the disk of the source, its folder, the work
// folder and the scratch files in turn (and of the work folders themselves). Each run keeps exactly the outputs of
// a run without the failure, or names the source or folder with the reason
// and ends with status 1, keeping nothing cut and no staging file.

#include "tests/bench/RepairFolderTool.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::contentsBelow;
using testsupport::filesBelow;
using testsupport::readFile;
using testsupport::writeFile;

using repairfoldertool::kTool;
using repairfoldertool::ToolRun;

// One system call of a run: its name and its number among the run's calls
// of that name, as strace's injection counts them.
struct FileCall {
    QString name;
    int number = 0;
    QString arguments; // what strace shows of them, files named
    bool namesWorkFolder = false;
};

// The calls that open, look at, seek, read or list a file or folder, the one
// that puts a written file on the disk, and the one that puts a folder's new
// names there.
const QStringList kFileCalls = {"openat", "newfstatat", "fstat", "statx", "lseek", "read", "pread64",
                                "getdents64", "fdatasync", "fsync"};

class ReadFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef HALVORA_REPAIR_FOLDER
        GTEST_SKIP() << "the benchmarks and tools are not built";
#endif
        sources = sourceDir.path();
        temp = tempDir.path();
        // A photo with an embedded thumbnail: the source, its extraction and
        // both rebuilt images are read.
        const QByteArray photo = testsupport::withSegments(testsupport::encodeJpeg(160, 120),
            {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40, 30)})});
        ASSERT_TRUE(writeFile(sources + "/photo.jpg", photo));
    }

    // Runs the tool into a fresh work folder, behind the given command
    // prefix (strace, setpriv), with the given extra environment.
    ToolRun run(const QString& work, const QStringList& prefix, const QMap<QString, QString>& extraEnv = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp);
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());
        if (!prefix.isEmpty() && prefix.first() == "strace")
            testsupport::forTracedChild(env);
        process.setProcessEnvironment(env);
        QStringList args = prefix;
        args << QString::fromLocal8Bit(kTool) << sources << work;
        process.start(args.takeFirst(), args);
        return repairfoldertool::finish(process);
    }

    // Every call of the given names in a run traced by strace that names
    // the sources, the work folder or the scratch files, by path or by file
    // descriptor (-y names each descriptor's file).
    QList<FileCall> callsOnPhotos(const QStringList& names, const QMap<QString, QString>& env)
    {
        QTemporaryDir work;
        const QString trace = work.path() + "/trace";
        const QString out = work.path() + "/out";
        // There before the run, as the injected runs' work folders are, so
        // that their calls are numbered alike (a folder the run makes adds
        // the flush of the folder holding it).
        EXPECT_TRUE(QDir().mkdir(out));
        const ToolRun r = run(out, {"strace", "-f", "-qq", "-y", "-e", "trace=" + names.join(','), "-o", trace}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<FileCall> calls;
        QMap<QString, int> counts;
        // "<pid> <call>(<arguments>": the call and what it names.
        static const QRegularExpression call(QStringLiteral("^\\d+\\s+(\\w+)\\((.*)$"));
        for (const QString& line : QString::fromLocal8Bit(readFile(trace)).split('\n')) {
            const QRegularExpressionMatch match = call.match(line);
            if (!match.hasMatch())
                continue;
            const int number = ++counts[match.captured(1)];
            const QString arguments = match.captured(2);
            if (arguments.contains(sources) || arguments.contains(out) || arguments.contains(temp))
                calls.append({match.captured(1), number, arguments, arguments.contains(out)});
        }
        return calls;
    }

    // One EIO at each call of the given names on the photo, its folders and
    // its scratch files in turn.
    void expectEachFailureToldOrHarmless(const QStringList& names, const QMap<QString, QString>& env, int atLeast)
    {
        QTemporaryDir baselineWork;
        ASSERT_EQ(run(baselineWork.path(), {}, env).exitCode, 0);
        const QMap<QString, QByteArray> baseline = contentsBelow(baselineWork.path());
        ASSERT_EQ(baseline.size(), 2) << baseline.keys().join(", ").toStdString();

        const QList<FileCall> calls = callsOnPhotos(names, env);
        ASSERT_GE(calls.size(), atLeast);
        // A rebuilt image is a scratch file under its result's name: a read
        // of it that fails, in the decode check or in its copy, vetoes the
        // result however well the image decodes.
        QStringList resultNames;
        for (const QString& result : baseline.keys())
            resultNames.append(QFileInfo(result).fileName());
        const auto onRebuiltImage = [&](const FileCall& call) {
            return std::any_of(resultNames.begin(), resultNames.end(), [&](const QString& result) {
                return call.arguments.contains(temp) && call.arguments.contains("/" + result + ">");
            });
        };
        QSet<QString> told;
        for (const FileCall& call : calls) {
            SCOPED_TRACE(QStringLiteral("EIO at %1 number %2").arg(call.name).arg(call.number).toStdString());
            QTemporaryDir work;
            // A failure is told with what it struck: the photo, or one of
            // the folders by its path.
            const QRegularExpression toldWithReason(QStringLiteral("(photo\\.jpg|%1|%2|%3)[^\\n]*: input/output error")
                                                        .arg(QRegularExpression::escape(sources),
                                                             QRegularExpression::escape(work.path()),
                                                             QRegularExpression::escape(temp)));
            const ToolRun r = run(work.path(),
                {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e",
                 QStringLiteral("inject=%1:error=EIO:when=%2").arg(call.name).arg(call.number)}, env);
            const QMap<QString, QByteArray> kept = contentsBelow(work.path());
            for (const QString& file : kept.keys())
                EXPECT_FALSE(file.contains("~staging")) << file.toStdString();
            if (r.exitCode == 0) {
                // The disk that could not keep a written file's bytes, or the
                // work folder's new names, may lose them: never a success.
                EXPECT_FALSE(call.name == "fdatasync" || (call.name == "fsync" && call.namesWorkFolder))
                    << "a failed flush to the disk passed for a success";
                EXPECT_FALSE(onRebuiltImage(call)) << "a failed read of a rebuilt image passed for a success";
                EXPECT_EQ(kept, baseline);
                continue;
            }
            told.insert(call.name);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(toldWithReason)) << r.err.toStdString();
            // Nothing cut: what was kept is what the run without the
            // failure wrote, and each result listed is one of those.
            for (auto it = kept.begin(); it != kept.end(); ++it)
                EXPECT_EQ(it.value(), baseline.value(it.key())) << it.key().toStdString();
            QStringList keptNames;
            for (const QString& file : kept.keys())
                keptNames.append(QFileInfo(file).fileName());
            for (const QString& listed : listedResults(r.out))
                EXPECT_TRUE(keptNames.contains(listed)) << "listed, not on disk: " << listed.toStdString();
        }
        EXPECT_FALSE(told.isEmpty());
    }

    // The names of the results the listing gives for the photo as files of
    // the run: those without a mark.
    static QStringList listedResults(const QString& listing)
    {
        static const QRegularExpression line(QStringLiteral("^photo\\.jpg +[0-9.]+ ms  (.*?)(  \\[.*)?$"),
            QRegularExpression::MultilineOption);
        QStringList names;
        for (const QString& listed : line.match(listing).captured(1).split(" | ", Qt::SkipEmptyParts)) {
            if (!listed.contains(QStringLiteral(" [not written: ")))
                names.append(QFileInfo(listed).fileName());
        }
        return names;
    }

    QTemporaryDir sourceDir;
    QTemporaryDir tempDir;
    QString sources;
    QString temp;
};

// The tests that run the tool under strace: a CTest test of their own,
// which shows as skipped where strace is missing.
class ReadFailuresTraced : public ReadFailures {
};

TEST_F(ReadFailuresTraced, AFailedCallOnTheSourceOrAFolderIsToldNeverACutResult)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    expectEachFailureToldOrHarmless(kFileCalls, {}, 40);
}

TEST_F(ReadFailuresTraced, AFailedReadOfAScratchFileIsToldNeverACutResult)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    // Every scratch file on disk, so that each is read with a system call.
    expectEachFailureToldOrHarmless({"read", "pread64"}, {{"HALVORA_SCRATCH_ON_DISK", "1"}}, 6);
}

// The source is opened again after its scan; here a named pipe takes its
// name in between (strace holds the second open back meanwhile). The run
// names the photo and ends: no open waits for a writer that never comes.
TEST_F(ReadFailuresTraced, ASourceThatBecomesANamedPipeWhileItIsReadIsNamedNeverWaitedFor)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    const QString photo = sources + "/photo.jpg";
    QTemporaryDir work;
    const QString trace = work.path() + "/trace";
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", temp);
    testsupport::forTracedChild(env);
    process.setProcessEnvironment(env);
    process.start("strace", {"-f", "-qq", "-P", photo, "-e", "trace=openat", "-e",
                             "inject=openat:delay_enter=2000000:when=2", "-o", trace,
                             QString::fromLocal8Bit(kTool), sources, work.path() + "/out"});
    ASSERT_TRUE(process.waitForStarted());

    // Once the first open of the photo has returned, the pipe replaces it.
    static const QRegularExpression firstOpen(QStringLiteral("openat\\(.*photo\\.jpg.*\\) = \\d+"));
    QDeadlineTimer opened(60000);
    while (!QString::fromLocal8Bit(readFile(trace)).contains(firstOpen) && !opened.hasExpired()
           && process.state() == QProcess::Running)
        QThread::msleep(10);
    const QString pipe = sources + "/pipe";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(rename(QFile::encodeName(pipe).constData(), QFile::encodeName(photo).constData()), 0);

    // The watchdog: a run that waits on the pipe is let go and fails the test.
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        const int writer = open(QFile::encodeName(photo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
        process.kill();
        process.waitForFinished(-1);
    }
    ASSERT_TRUE(ended) << "the run waited on the named pipe";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), "photo.jpg: cannot be read: not a file\n");
    EXPECT_EQ(filesBelow(work.path() + "/out"), QStringList());
}

TEST_F(ReadFailures, ASourceTheUserCannotReadIsNamedWithTheReason)
{
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "setpriv is not installed: no other user to run as";
    // Folders the other user can reach: the test's own temporary folder is
    // ours alone.
    QTemporaryDir shared("/tmp/halvora-unreadable-source-XXXXXX");
    ASSERT_TRUE(shared.isValid());
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    sources = shared.path() + "/sources";
    temp = shared.path() + "/temp";
    const QString work = shared.path() + "/work";
    for (const QString& folder : {sources, temp, work})
        ASSERT_TRUE(QDir().mkpath(folder) && QFile::setPermissions(folder, everyone));
    ASSERT_TRUE(QFile::setPermissions(shared.path(), everyone));
    ASSERT_TRUE(writeFile(sources + "/photo.jpg", testsupport::encodeJpeg(80, 60)));
    ASSERT_TRUE(writeFile(sources + "/readable.jpg", testsupport::encodeJpeg(80, 60)));
    ASSERT_TRUE(QFile::setPermissions(sources + "/photo.jpg", QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(sources + "/readable.jpg", QFile::ReadOwner | QFile::ReadOther));

    const ToolRun r = run(work, {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Named once, and nothing else said: no debug note beside it.
    EXPECT_EQ(r.err, "photo.jpg: cannot be read: permission denied\n");
    EXPECT_EQ(filesBelow(work), QStringList({work + "/readable.jpg"}));
}

} // namespace
