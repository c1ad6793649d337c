// The repair_folder tool run as a user runs it, in a child process: write
// failures named on stderr with a non-zero exit, scratch work only in a
// private folder, no staging file of a killed run left behind, and runs
// writing into one folder at once never taking each other's outputs.

#include "devsupport/LargeJpeg.h"
#include "devsupport/WorkFolderMark.h"
#include "tests/bench/RepairFolderTool.h"
#include "tests/support/FailingCall.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderFlushTrace.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using testsupport::contentsBelow;
using testsupport::filesBelow;
using testsupport::readFile;
using testsupport::writeFile;

using repairfoldertool::kTool;
using repairfoldertool::ToolRun;

class RepairFolderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef HALVORA_REPAIR_FOLDER
        GTEST_SKIP() << "the benchmarks and tools are not built";
#endif
        sources = sourceDir.path();
        work = workDir.path();
        temp = tempDir.path();
        ASSERT_TRUE(writeFile(sources + "/photo.jpg", testsupport::encodeJpeg(400, 300)));
    }

    // Runs the tool over sources into work with TMPDIR at temp, behind a
    // shell line that prepares the child (it ends by running "$@"). The
    // child starts as from a login shell, with SIGXFSZ at its default (which
    // kills), and no file larger than fileSizeLimit bytes written, if given.
    ToolRun run(const QString& prepare, const QStringList& prefix = {}, int64_t fileSizeLimit = -1)
    {
        QProcess process;
        process.setChildProcessModifier([fileSizeLimit] { testsupport::startChildAsFromALoginShell(fileSizeLimit); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp);
        if (prefix.contains("strace"))
            testsupport::forTracedChild(env);
        process.setProcessEnvironment(env);
        QStringList args = prefix;
        args << "sh" << "-c" << prepare + "; exec \"$@\"" << "sh" << QString::fromLocal8Bit(kTool)
             << sources << work;
        process.setWorkingDirectory(workingDirectory);
        process.start(args.takeFirst(), args);
        return repairfoldertool::finish(process);
    }

    // Makes work as an earlier run makes it, so that what is put there next
    // counts as that run's leftovers; the run's outputs are removed again.
    void takenByAnEarlierRun()
    {
        ASSERT_EQ(run("true").exitCode, 0);
        for (const QString& output : filesBelow(work))
            ASSERT_TRUE(QFile::remove(output));
    }

    // A run inside a mount namespace of its own where folder is read-only;
    // skips where the system allows no such namespace.
    ToolRun runWithReadOnly(const QString& folder)
    {
        const QString quoted = "'" + folder + "'";
        return run("mount --bind " + quoted + " " + quoted + " && mount -o remount,bind,ro " + quoted,
                   {"unshare", "-m"});
    }

    bool mountsAllowed()
    {
        QProcess probe;
        probe.start("unshare", {"-m", "sh", "-c", "mount --bind / /mnt"});
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    QTemporaryDir sourceDir;
    QTemporaryDir workDir;
    QTemporaryDir tempDir;
    QString sources;
    QString work;
    QString temp;
    // Where the run starts, for folders given relative to it; the test's own
    // when empty.
    QString workingDirectory;
};

// The tool takes the names the window's file list takes, no more: the four
// JPEG suffixes as written, not a mixed-case one, not hidden ones, and a
// link to a photo too.
TEST_F(RepairFolderTool, TakesTheSameJpegSuffixesAsTheFileList)
{
    const QByteArray photo = readFile(sources + "/photo.jpg");
    for (const char* name : {"upper.JPG", "long.jpeg", "longupper.JPEG", "mixed.Jpg", "mixed.Jpeg", "other.png",
                             ".hidden.jpg"})
        ASSERT_TRUE(writeFile(sources + "/" + name, photo));
    ASSERT_TRUE(QFile::link(sources + "/photo.jpg", sources + "/linked.jpg"));
    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList written = filesBelow(work);
    written.sort();
    EXPECT_EQ(written, QStringList({work + "/linked.jpg", work + "/long.jpeg", work + "/longupper.JPEG",
                                    work + "/photo.jpg", work + "/upper.JPG"}));
}

// Without TMPDIR the scratch folder stands below /tmp, as it does for most
// users: the photo is repaired, and nothing lands in the temporary folder
// the other runs are given.
TEST_F(RepairFolderTool, RepairsWithoutTmpdir)
{
    const ToolRun r = run("unset TMPDIR");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList {work + "/photo.jpg"});
    EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// An entry with a photo's name that is no file is a source that cannot be
// read: named with the reason, the run ends with status 1, and the photos
// beside it are repaired. None is ever opened in a way that waits.
TEST_F(RepairFolderTool, EntriesWithAPhotosNameThatAreNoFileAreNamed)
{
    const QByteArray pipe = QFile::encodeName(sources + "/pipe.jpg");
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    const QByteArray socketName = QFile::encodeName(sources + "/socket.JPG");
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(listener); // its name stays
    ASSERT_TRUE(QDir().mkpath(sources + "/folder.jpeg"));
    ASSERT_TRUE(QFile::link("/dev/zero", sources + "/zero.JPEG"));
    // A loop of links cannot even be looked at, and a link that leads
    // nowhere may be a photo on a card not yet mounted: each is named on its
    // own, and the folder's photos are repaired all the same.
    ASSERT_TRUE(QFile::link("loop.jpg", sources + "/loop.jpg"));
    ASSERT_TRUE(QFile::link("missing.jpg", sources + "/nowhere.jpg"));

    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    QStringList told = r.err.split('\n', Qt::SkipEmptyParts);
    told.sort();
    EXPECT_EQ(told, QStringList({"folder.jpeg: cannot be read: not a file",
                                 "loop.jpg: cannot be read: too many levels of symbolic links",
                                 "nowhere.jpg: cannot be read: no such file or directory",
                                 "pipe.jpg: cannot be read: not a file", "socket.JPG: cannot be read: not a file",
                                 "zero.JPEG: cannot be read: not a file"}))
        << r.err.toStdString();
    EXPECT_EQ(r.out.count("[not repaired]"), 6) << r.out.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg"}));
}

// A name written in another encoding (Latin-1 bytes, not valid UTF-8) keeps
// its bytes from the listing to the outputs: the photo is repaired as it is
// under a plain name, and its outputs carry its bytes.
TEST_F(RepairFolderTool, ANameThatIsNotValidUtf8KeepsItsBytes)
{
    const QByteArray photo = testsupport::withSegments(testsupport::encodeJpeg(160, 120),
        {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40, 30)})});
    ASSERT_TRUE(writeFile(sources + "/photo.jpg", photo));
    const QByteArray latin1 = "\xff\xfe";
    const QByteArray workBytes = QFile::encodeName(work);
    const QByteArray thumbnails = workBytes + "/Thumbnail Repaired";
    const QByteArray source = QFile::encodeName(sources) + "/" + latin1 + ".jpg";
    // Qt cannot name these files, so its temporary folders cannot remove them.
    struct RemovedAtEnd {
        QList<QByteArray> paths;
        ~RemovedAtEnd()
        {
            for (const QByteArray& path : paths)
                unlink(path.constData());
        }
    } const oddNames{{source, workBytes + "/" + latin1 + ".jpg", thumbnails + "/" + latin1 + "_[T1].jpg"}};
    {
        FILE* out = fopen(source.constData(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(fwrite(photo.constData(), 1, size_t(photo.size()), out), size_t(photo.size()));
        ASSERT_EQ(fclose(out), 0);
    }

    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The names in each output folder as bytes, and each output under the
    // Latin-1 name byte for byte the plain name's.
    const auto namesIn = [](const QByteArray& folder) {
        QList<QByteArray> names;
        if (DIR* entries = opendir(folder.constData())) {
            while (const dirent* entry = readdir(entries)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    names.append(entry->d_name);
            }
            closedir(entries);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const QByteArray workMark = repairfoldertool::markNameOf(QFile::decodeName(workBytes));
    const QByteArray thumbnailsMark = repairfoldertool::markNameOf(QFile::decodeName(thumbnails));
    EXPECT_EQ(namesIn(workBytes), QList<QByteArray>({workMark, "Thumbnail Repaired", "photo.jpg", latin1 + ".jpg"}));
    EXPECT_EQ(namesIn(thumbnails), QList<QByteArray>({thumbnailsMark, "photo_[T1].jpg", latin1 + "_[T1].jpg"}));
    for (const QByteArray& plain : {workBytes + "/photo.jpg", thumbnails + "/photo_[T1].jpg"}) {
        QByteArray odd = plain;
        odd.replace("/photo", "/" + latin1);
        const QByteArray expected = readFile(QFile::decodeName(plain));
        ASSERT_FALSE(expected.isEmpty()) << plain.constData();
        FILE* in = fopen(odd.constData(), "rb");
        ASSERT_NE(in, nullptr) << odd.toHex().constData();
        QByteArray got(expected.size() + 1, '\0');
        got.resize(qsizetype(fread(got.data(), 1, size_t(got.size()), in)));
        fclose(in);
        EXPECT_EQ(got, expected) << odd.toHex().constData();
    }
}

// p.jpg, p.JPG, p.jpeg and p.JPEG give two thumbnail names between them:
// every output is kept all the same, the later ones under their "Copy(n)_"
// names as the listing names them, each byte for byte what its photo gives
// when repaired alone.
TEST_F(RepairFolderTool, PhotosWhoseThumbnailsShareANameKeepEveryOutput)
{
    QFile::remove(sources + "/photo.jpg");
    const QStringList names = {"p.JPEG", "p.JPG", "p.jpeg", "p.jpg"};
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray thumbnail = testsupport::encodeJpeg(16 + 4 * i, 12, 80);
        const QByteArray photo = testsupport::encodeJpeg(120 + 20 * i, 90);
        const QList<QByteArray> thumbnails = i % 2 == 0 ? QList<QByteArray>{thumbnail} : QList<QByteArray>{thumbnail, thumbnail};
        ASSERT_TRUE(writeFile(sources + "/" + names.at(i),
                              testsupport::withSegments(photo, {testsupport::appSegment(0xE1, thumbnails)})));
    }
    // What the listing names for each source, in the order it lists them.
    const auto listed = [](const ToolRun& r) {
        QMap<QString, QStringList> results;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = QRegularExpression("^(\\S+) +[0-9.]+ ms  (.*)$").match(line);
            if (m.hasMatch())
                results.insert(m.captured(1), m.captured(2).split(" | "));
        }
        return results;
    };
    const auto fileOf = [](const QStringList& results, int index) {
        return (index == 0 ? QString() : QStringLiteral("Thumbnail Repaired/")) + results.at(index).mid(1);
    };

    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QMap<QString, QStringList> together = listed(r);
    EXPECT_EQ(together, (QMap<QString, QStringList>{
                            {"p.JPEG", {"/p.JPEG", "/p_[T1].jpeg"}},
                            {"p.JPG", {"/p.JPG", "/p_[T1].jpg", "/p_[T2].jpg"}},
                            {"p.jpeg", {"/p.jpeg", "/Copy(1)_p_[T1].jpeg"}},
                            {"p.jpg", {"/p.jpg", "/Copy(1)_p_[T1].jpg", "/Copy(1)_p_[T2].jpg"}},
                        }));
    const QMap<QString, QByteArray> outputs = contentsBelow(work);

    const QString allSources = sources;
    const QString sharedWork = work;
    int written = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir aloneSources;
        QTemporaryDir aloneWork;
        ASSERT_TRUE(QFile::copy(allSources + "/" + name, aloneSources.path() + "/" + name));
        sources = aloneSources.path();
        work = aloneWork.path();
        const ToolRun aloneRun = run("true");
        ASSERT_EQ(aloneRun.exitCode, 0) << aloneRun.err.toStdString();
        const QStringList aloneResults = listed(aloneRun).value(name);
        const QMap<QString, QByteArray> alone = contentsBelow(work);
        const QStringList results = together.value(name);
        ASSERT_EQ(results.size(), aloneResults.size());
        ASSERT_EQ(alone.size(), aloneResults.size());
        for (int i = 0; i < results.size(); ++i) {
            const QString file = fileOf(results, i);
            EXPECT_TRUE(outputs.value(file) == alone.value(fileOf(aloneResults, i))) << file.toStdString();
        }
        written += alone.size();
    }
    EXPECT_EQ(outputs.size(), written) << QStringList(outputs.keys()).join(", ").toStdString();
    work = sharedWork;
}

// A listing that never reached its reader (here a full disk behind stdout)
// is a failed run, told with the reason.
TEST_F(RepairFolderTool, AListingThatCannotBeWrittenEndsWithStatusOne)
{
    const ToolRun r = run("exec >/dev/full");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot write the listing: no space left on the disk")) << r.err.toStdString();
}

TEST_F(RepairFolderTool, OutputCutShortIsNamedAndExitIsNonZero)
{
    // The tool ignores SIGXFSZ itself: a write past the limit fails with
    // EFBIG, as on a full disk, and does not kill it.
    const ToolRun r = run("ulimit -f 8");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("photo.jpg not written: no space left on the disk")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("[not written]")) << r.out.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList());
}

TEST_F(RepairFolderTool, APhotoLargerThanTheFileSizeLimitIsNamedNotKilled)
{
    ASSERT_TRUE(largejpeg::write(sources + "/large.jpg", 3000, 2000));
    const int64_t limit = 256 * 1024;
    ASSERT_GT(QFileInfo(sources + "/large.jpg").size(), limit);
    const ToolRun r = run("true", {}, limit);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("large.jpg: large.jpg not written: no space left on the disk")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("photo.jpg")) << r.err.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg"}));
    // The run ended as it should: its scratch folder wiped and removed.
    EXPECT_EQ(filesBelow(temp), QStringList());
}

TEST_F(RepairFolderTool, APhotoFromWhichNothingDecodesIsNamedNotListedAsRepaired)
{
    ASSERT_TRUE(writeFile(sources + "/huge.jpg", testsupport::undecodableJpeg()));
    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.err, "huge.jpg: no image could be rebuilt that decodes\n");
    const QString line = r.out.split('\n').filter(QRegularExpression("^huge\\.jpg ")).value(0);
    EXPECT_TRUE(line.endsWith("  [not repaired]")) << r.out.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg"}));
}

// An earlier run's work folder on a disk made read-only: each image is named
// as not written, and an earlier file is named only where one stands (the
// system refuses to remove even a name that holds nothing). A new folder
// there cannot be taken at all.
TEST_F(RepairFolderTool, ReadOnlyWorkFolderIsNamedAndExitIsNonZero)
{
    if (!mountsAllowed())
        GTEST_SKIP() << "no mount namespace here: a read-only folder cannot be made";
    ASSERT_TRUE(writeFile(sources + "/photo.jpg",
                          testsupport::withSegments(testsupport::encodeJpeg(400, 300),
                                                    {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40, 30)})})));
    ASSERT_EQ(run("true").exitCode, 0);
    ASSERT_TRUE(QFile::remove(work + "/photo.jpg") && QFile::remove(work + "/Thumbnail Repaired/photo_[T1].jpg"));
    ToolRun r = runWithReadOnly(work);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), "photo.jpg: photo.jpg not written: the disk is read-only\n"
                                   "photo.jpg: photo_[T1].jpg not written: the disk is read-only\n");
    EXPECT_EQ(filesBelow(work), QStringList());

    QDir(work).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(work));
    r = runWithReadOnly(work);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), ("repair_folder: cannot make the work folder " + work + "/: the disk is read-only\n").toStdString());
    EXPECT_EQ(r.out, "");
}

// No inode left, in the temporary folder or where the work folder goes
// (a tmpfs of n inodes, n raised run by run until the tool gets through):
// every folder the run makes and every file it writes fails as on a full
// disk, never as a file that is missing.
TEST_F(RepairFolderTool, NoInodeLeftIsNamedAsAFullDisk)
{
    if (!mountsAllowed())
        GTEST_SKIP() << "no mount namespace here: a small file system cannot be mounted";
    ASSERT_TRUE(writeFile(sources + "/thumbnails.jpg",
                          testsupport::withSegments(testsupport::encodeJpeg(200, 150),
                                                    {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(16, 12)})})));
    const QString scratchOnDisk = "export HALVORA_SCRATCH_ON_DISK=1; ";
    for (const QString& full : {temp, work}) {
        const QString quoted = "'" + full + "'";
        int failed = 0;
        ToolRun r;
        for (int inodes = 1; inodes <= 16 && r.exitCode != 0; ++inodes) {
            r = run(scratchOnDisk + QStringLiteral("mount -t tmpfs -o size=64m,nr_inodes=%1 tmpfs ").arg(inodes) + quoted,
                    {"unshare", "-m"});
            EXPECT_FALSE(r.err.contains("no such file or directory")) << r.err.toStdString();
            failed += r.err.contains("no space left on the disk") ? 1 : 0;
        }
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_GE(failed, 4) << full.toStdString();
    }
}

TEST_F(RepairFolderTool, WithoutAPrivateFolderNothingStarts)
{
    // A read-only temporary folder, and one that is no folder at all.
    if (mountsAllowed()) {
        const ToolRun r = runWithReadOnly(temp);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("no private scratch folder can be made")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("read-only")) << r.err.toStdString();
    }
    ASSERT_TRUE(writeFile(temp + "/file", "x"));
    temp += "/file";
    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no private scratch folder can be made")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList());
}

TEST_F(RepairFolderTool, TheRefusalNamesATemporaryFolderThatIsNotThere)
{
    for (const QString& missing : {temp + "/gone", QStringLiteral("relative-halvora-test/gone")}) {
        temp = missing;
        const ToolRun r = run("true");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("no private scratch folder can be made in " + missing + ": no such file or directory"))
            << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

// Too few file handles to take the lock of a copy's folder once it is made
// (ulimit -n, raised run by run until the tool gets through): the refusal
// names the folder and why, and no unfinished folder is left behind.
TEST_F(RepairFolderTool, AFolderWhoseLockCannotBeTakenIsRemovedAgain)
{
    int refused = 0;
    ToolRun r;
    for (int handles = 4; handles <= 64 && r.exitCode != 0; ++handles) {
        r = run(QStringLiteral("ulimit -n %1").arg(handles));
        const QString tooFew = "no private scratch folder can be made in " + temp + ": too many open files";
        refused += r.err.contains(tooFew) ? 1 : 0;
        QStringList unfinished;
        QDirIterator it(temp, {"new-*"}, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            unfinished << it.next();
        EXPECT_EQ(unfinished, QStringList()) << "with " << handles << " file handles";
    }
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GE(refused, 1);
}

TEST_F(RepairFolderTool, AFolderWithJpegsThatCannotBeReadIsRefused)
{
    ASSERT_TRUE(writeFile(temp + "/file", "x"));
    const struct {
        QString folder;
        const char* reason;
    } cases[] = {{sources + "/gone", "no such file or directory"}, {temp + "/file", "not a directory"}};
    for (const auto& c : cases) {
        sources = c.folder;
        const ToolRun r = run("true");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "repair_folder: cannot read the folder " + c.folder + ": " + c.reason + "\n");
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(filesBelow(work), QStringList());
}

TEST_F(RepairFolderTool, SquattedNameSendsScratchWorkToAFreshPrivateFolderNeverTheSharedOne)
{
    // Another user's folder (here: a link) under the usual name, and a
    // planted scratch folder name in the shared folder, both pointing at
    // someone's photos.
    QTemporaryDir victim;
    ASSERT_TRUE(QDir().mkpath(victim.path() + "/Corvane"));
    ASSERT_TRUE(writeFile(victim.path() + "/Corvane/photo.jpg", "someone's photo"));
    const QString usual = temp + "/halvora-" + QString::number(geteuid());
    ASSERT_TRUE(QFile::link(victim.path(), usual));
    ASSERT_TRUE(QFile::link(victim.path() + "/Corvane", temp + "/Corvane"));

    // Run twice: each run makes a fresh private folder, and the next one
    // removes it again once it is left empty.
    for (int runs = 0; runs < 2; ++runs) {
        const ToolRun r = run("true");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(victim.path() + "/Corvane/photo.jpg"), "someone's photo");
        EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg"}));
        // What the run made in the shared folder is one private folder,
        // owner only, emptied at its end.
        const QStringList made = QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        ASSERT_EQ(made.size(), 3) << made.join(", ").toStdString();
        QString fresh;
        for (const QString& name : made) {
            if (name.startsWith(QFileInfo(usual).fileName() + "-"))
                fresh = name;
        }
        ASSERT_FALSE(fresh.isEmpty()) << made.join(", ").toStdString();
        EXPECT_EQ(QFileInfo(temp + "/" + fresh).permissions() & 0x0077, 0);
        EXPECT_EQ(filesBelow(temp + "/" + fresh), QStringList());
    }
}

// A work folder that is the folder of the photos, or whose thumbnail folder
// is, whatever path names it (the same one, a link, a relative one), would
// have the outputs take the photos' names: the run is refused before it
// makes or clears anything, and every photo stays as it was, an invalid one
// (cut before its scan) and one under a thumbnail's name too.
TEST_F(RepairFolderTool, AWorkFolderThatIsTheFolderOfThePhotosIsRefused)
{
    const QTemporaryDir base;
    const QString photos = base.path() + "/photos";
    const QString thumbnailPhotos = base.path() + "/work/Thumbnail Repaired";
    ASSERT_TRUE(QDir().mkpath(photos) && QDir().mkpath(thumbnailPhotos));
    QByteArray cutBeforeScan = testsupport::encodeJpeg(120, 90);
    cutBeforeScan.truncate(cutBeforeScan.indexOf("\xFF\xDA"));
    ASSERT_TRUE(writeFile(photos + "/good.jpg", testsupport::encodeJpeg(80, 60)));
    ASSERT_TRUE(writeFile(photos + "/X.jpg", cutBeforeScan));
    ASSERT_TRUE(writeFile(thumbnailPhotos + "/Y.jpg",
                          testsupport::withSegments(testsupport::encodeJpeg(160, 120),
                                                    {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40, 30)})})));
    ASSERT_TRUE(writeFile(thumbnailPhotos + "/Y_[T1].jpg", testsupport::encodeJpeg(64, 48)));
    const QTemporaryDir links;
    ASSERT_TRUE(QFile::link(photos, links.path() + "/photos"));
    const QMap<QString, QByteArray> before = contentsBelow(base.path());
    const struct {
        const char* what;
        QString sources;
        QString work;
        QString workingDirectory;
        QString refused; // as the refusal names it
    } cases[] = {
        {"the same path", photos, photos, "", photos + "/"},
        {"a link to it", photos, links.path() + "/photos", "", links.path() + "/photos/"},
        {"a relative path", "photos", "./photos", base.path(), photos + "/"},
        {"its thumbnail folder", thumbnailPhotos, base.path() + "/work", "", thumbnailPhotos + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sources = c.sources;
        work = c.work;
        workingDirectory = c.workingDirectory;
        const ToolRun r = run("true");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), ("repair_folder: cannot write into " + c.refused
                                        + ": it is the folder of the photos, whose names the outputs would take; "
                                          "give a work folder of its own\n").toStdString());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(contentsBelow(base.path()), before);
    }
}

// A folder argument names the folder the system reaches from it: with L a
// link to x/sub, "D/L/.." is x, never D, however it is spelled (relative,
// absolute, from inside D). Every use of it (the listing, the reads, the
// writes, the refusal of a work folder that is the photos' folder) meets
// that one folder: the right photos are repaired into the right folder, and
// no photo anywhere changes.
TEST_F(RepairFolderTool, AFolderReachedThroughALinkAndDotDotIsTheOneTheSystemReaches)
{
    const QTemporaryDir baseDir;
    const QString base = baseDir.path();
    ASSERT_TRUE(QDir().mkpath(base + "/x/sub") && QDir().mkpath(base + "/D"));
    ASSERT_TRUE(writeFile(base + "/x/ta.jpg", testsupport::encodeJpeg(120, 80)));
    ASSERT_TRUE(writeFile(base + "/x/tb.jpg", testsupport::encodeJpeg(90, 60)));
    ASSERT_TRUE(writeFile(base + "/D/ta.jpg", testsupport::encodeJpeg(80, 60)));
    ASSERT_TRUE(QFile::link(base + "/x/sub", base + "/D/L"));
    const QMap<QString, QByteArray> photos = contentsBelow(base);
    const QString refusal = ": it is the folder of the photos, whose names the outputs would take; give a work "
                            "folder of its own\n";
    const struct {
        const char* what;
        QString workingDirectory;
        QString sources;
        QString work;
        QString refused; // the folder the refusal names, or none
        QString writtenInto; // where x's photos are repaired into
    } cases[] = {
        {"sources through the link and ..", base, "D/L/..", "x", base + "/x/", ""},
        {"work through the link and ..", base, "x", "D/L/..", base + "/x/", ""},
        {"absolute sources", "", base + "/D/L/..", base + "/out1", "", base + "/out1"},
        {"relative, from inside D", base + "/D", "L/..", "../out2", "", base + "/out2"},
        {"work below .. through the link", base, "D/L/..", "D/L/../out3", "", base + "/x/out3"},
        {".. through the link twice", base + "/D", "L/../../x", "L/../../out4", "", base + "/out4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workingDirectory = c.workingDirectory;
        sources = c.sources;
        work = c.work;
        const ToolRun r = run("true");
        if (!c.refused.isEmpty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err.toStdString(), ("repair_folder: cannot write into " + c.refused + refusal).toStdString());
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(QImage(c.writtenInto + "/ta.jpg").size(), QSize(120, 80));
            EXPECT_EQ(QImage(c.writtenInto + "/tb.jpg").size(), QSize(90, 60));
            EXPECT_EQ(filesBelow(c.writtenInto).size(), 2);
            EXPECT_TRUE(QDir(c.writtenInto).removeRecursively());
        }
        EXPECT_EQ(contentsBelow(base), photos);
    }
}

// A photo whose name is a link to a file under a staging name in the work
// folder is the user's photo, not a leftover of a killed run: the clearing
// at the start leaves it, and it is repaired.
TEST_F(RepairFolderTool, APhotoLinkedToAStagingNameIsNeverCleared)
{
    takenByAnEarlierRun();
    const QByteArray photo = testsupport::encodeJpeg(100, 70);
    ASSERT_TRUE(writeFile(work + "/~staging-photo.part", photo));
    ASSERT_TRUE(QFile::link(work + "/~staging-photo.part", sources + "/x.jpg"));
    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(work + "/~staging-photo.part"), photo);
    EXPECT_EQ(QImage(work + "/x.jpg").size(), QSize(100, 70));
}

TEST_F(RepairFolderTool, StagingFilesOfAKilledRunAreRemovedThoseOfALiveWriterStay)
{
    takenByAnEarlierRun();
    // Left by killed runs: the fixed name of earlier versions and a run's own name.
    ASSERT_TRUE(writeFile(work + "/~staging.part", QByteArray(5000, 'x')));
    ASSERT_TRUE(writeFile(work + "/~staging-killed.part", QByteArray(5000, 'x')));
    ASSERT_TRUE(writeFile(work + "/Thumbnail Repaired/~staging.part", QByteArray(300, 'x')));
    // Held by a writer still at work.
    const QString live = work + "/~staging-live.part";
    ASSERT_TRUE(writeFile(live, QByteArray(700, 'x')));
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    // Links under staging names, one to a file outside the folder and one
    // that leads nowhere: only the links go, the file they point to stays
    // as it was.
    QTemporaryDir outside;
    const QString victim = outside.path() + "/someone's photo.jpg";
    ASSERT_TRUE(writeFile(victim, QByteArray(900, 'v')));
    ASSERT_TRUE(QFile::link(victim, work + "/~staging-linked.part"));
    ASSERT_TRUE(QFile::link(outside.path() + "/gone.jpg", work + "/Thumbnail Repaired/~staging-dangling.part"));

    const ToolRun r = run("true");
    ::close(held);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg", live}));
    EXPECT_FALSE(QFileInfo(work + "/~staging-linked.part").isSymLink());
    EXPECT_FALSE(QFileInfo(work + "/Thumbnail Repaired/~staging-dangling.part").isSymLink());
    EXPECT_EQ(readFile(victim), QByteArray(900, 'v'));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/gone.jpg"));
}

// The tests that run the tool under strace: a CTest test of their own,
// which shows as skipped where strace is missing.
class RepairFolderToolTraced : public RepairFolderTool {
};

// Staging files the run cannot clear away are named with the reason, stay,
// and fail the run; the photos are repaired all the same: a folder under a
// staging name that holds a file (its removal fails), and a killed run's file
// whose lock test fails for another reason than a live writer's lock.
TEST_F(RepairFolderToolTraced, StagingFilesThatCannotBeClearedAreNamed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    takenByAnEarlierRun();
    const QString full = work + "/~staging-full.part";
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(writeFile(full + "/inside", "x"));
    const QString killed = work + "/~staging-killed.part";
    ASSERT_TRUE(writeFile(killed, QByteArray(500, 'x')));

    const ToolRun r = run("true", {"strace", "-f", "-qq", "-o", "/dev/null", "-P", killed, "-e", "trace=flock", "-e",
                                   "inject=flock:error=EIO"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
        "repair_folder: cannot clear the staging file " + full + ": directory not empty\n"
        "repair_folder: cannot clear the staging file " + killed + ": input/output error\n");
    QStringList left = filesBelow(work);
    left.sort();
    EXPECT_EQ(left, QStringList({work + "/photo.jpg", full + "/inside", killed})) << left.join(", ").toStdString();
}

// A thumbnail folder whose staging files cannot be looked for (its listing
// fails) is named, and the run fails: a killed run's file may stay in it.
TEST_F(RepairFolderToolTraced, AFolderWhoseStagingFilesCannotBeLookedForIsNamed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    takenByAnEarlierRun();
    const QString thumbnails = work + "/Thumbnail Repaired";
    ASSERT_TRUE(QDir().mkpath(thumbnails));
    const ToolRun r = run("true", {"strace", "-f", "-qq", "-o", "/dev/null", "-P", thumbnails, "-e",
                                   "trace=getdents64", "-e", "inject=getdents64:error=EIO"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "repair_folder: cannot clear the staging files in " + thumbnails + "/: input/output error\n");
}

// A link planted as the thumbnail folder, even to a real folder, is no
// folder of the run's: nothing is written through it, and the run says why.
TEST_F(RepairFolderTool, AThumbnailFolderThatIsALinkIsNeverWrittenThrough)
{
    ASSERT_TRUE(writeFile(sources + "/photo.jpg",
        testsupport::withSegments(testsupport::encodeJpeg(400, 300),
                                  {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40, 30)})})));
    takenByAnEarlierRun();
    ASSERT_TRUE(QDir(work + "/Thumbnail Repaired").removeRecursively());
    const QTemporaryDir outside;
    ASSERT_TRUE(writeFile(outside.path() + "/photo_[T1].jpg", "precious"));
    ASSERT_TRUE(QFile::link(outside.path(), work + "/Thumbnail Repaired"));

    const ToolRun r = run("true");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "repair_folder: cannot make the work folder " + work + "/Thumbnail Repaired/: not a directory\n");
    EXPECT_EQ(filesBelow(outside.path()), QStringList({outside.path() + "/photo_[T1].jpg"}));
    EXPECT_EQ(readFile(outside.path() + "/photo_[T1].jpg"), "precious");
}

// A lock on a new staging file that fails only because the file system has
// none lets the write go on; any other failure of it is the write's own, named
// with its reason (seccomp fails the staging file's lock, LOCK_EX, and no
// other lock the run takes).
TEST_F(RepairFolderTool, AStagingLockThatFailsIsNamedUnlessTheDiskHasNoLocks)
{
    ASSERT_EQ(run("true").exitCode, 0);
    const QByteArray alone = readFile(work + "/photo.jpg");
    ASSERT_FALSE(alone.isEmpty());
    const struct {
        int error;
        int exitCode;
        QString err;
    } cases[] = {
        {ENOLCK, 0, ""},
        {EOPNOTSUPP, 0, ""},
        {EIO, 1, "photo.jpg: photo.jpg not written: input/output error\n"},
        {EBADF, 1, "photo.jpg: photo.jpg not written: bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        QDir(work).removeRecursively();
        const QString err = temp + "/err";
        // Made before the fork: the child only opens, redirects and runs.
        const QByteArray errPath = QFile::encodeName(err), sourcesPath = QFile::encodeName(sources),
                         workPath = QFile::encodeName(work), tmpdir = "TMPDIR=" + QFile::encodeName(temp);
        const char* const environment[] = {tmpdir.constData(), nullptr};
        const int exitCode = testsupport::inChildWhereCallFails({SYS_flock, 1, 0xFFFFFFFF, LOCK_EX}, c.error, [&] {
            const int errFd = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errFd < 0 || dup2(errFd, STDERR_FILENO) < 0)
                return 254;
            execle(kTool, kTool, sourcesPath.constData(), workPath.constData(), static_cast<char*>(nullptr),
                environment);
            return 253;
        });
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(QString::fromLocal8Bit(readFile(err)), c.err);
        EXPECT_EQ(filesBelow(work), c.exitCode == 0 ? QStringList({work + "/photo.jpg"}) : QStringList());
        if (c.exitCode == 0) {
            EXPECT_EQ(readFile(work + "/photo.jpg"), alone);
        }
    }
}

// Each folder that took outputs is put on the disk once, after the last
// output renamed into it, never once per file; so is the folder holding each
// folder the run made (a new work folder, its thumbnail folder), after the
// folder was made.
TEST_F(RepairFolderToolTraced, EachFolderIsFlushedOnceAfterItsLastRenameOrNewFolder)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    for (const char* name : {"exif-js__DSCN0614_small.jpg", "libjpeg-turbo__testorig.jpg", "pillow__hopper_gray.jpg"})
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(name), sources + "/" + name));
    const QString parent = work;
    work += "/new";
    const QString trace = temp + "/trace";
    const ToolRun r = run("true", testsupport::folderFlushTraceOptions(trace));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QMap<QString, testsupport::FolderFlushes> folders = testsupport::folderFlushes(readFile(trace));
    const struct {
        QString folder;
        bool renamedInto;
        int foldersMade;
    } cases[] = {{parent, false, 1}, {work, true, 1}, {work + "/Thumbnail Repaired", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const testsupport::FolderFlushes flushes = folders.value(QDir::cleanPath(c.folder));
        EXPECT_EQ(flushes.renames >= 2, c.renamedInto) << flushes.renames;
        EXPECT_EQ(flushes.foldersMade, c.foldersMade);
        EXPECT_EQ(flushes.flushes, 1);
        EXPECT_EQ(flushes.flushesAfterLastRename, 1);
        EXPECT_EQ(flushes.flushesAfterLastFolderMade, 1);
    }
}

// The folder holding the new work folder cannot be put on the disk (its
// flush fails, injected by strace): the work folder is named like a folder
// whose new names could not be, and the run ends with status 1.
TEST_F(RepairFolderToolTraced, ANewFolderWhoseParentCannotBeFlushedIsNamed)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "strace is not installed (scripts/setup.sh installs it)";
    const QString parent = work;
    work += "/new";
    const ToolRun r = run("true", {"strace", "-f", "-qq", "-o", "/dev/null", "-P", parent, "-e", "trace=fsync", "-e",
                                   "inject=fsync:error=EIO"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), ("repair_folder: cannot put the folder " + work + " on the disk: input/output error\n").toStdString());
    EXPECT_EQ(filesBelow(work), QStringList({work + "/photo.jpg"}));
}

TEST_F(RepairFolderTool, RunsWritingIntoOneFolderAtOnceEachWriteEveryOutputWhole)
{
    // A photo with thumbnails and plain ones: outputs in both folders.
    for (const char* name : {"exif-js__DSCN0614_small.jpg", "libjpeg-turbo__testorig.jpg", "pillow__hopper_gray.jpg"})
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(name), sources + "/" + name));
    QTemporaryDir aloneDir;
    const QString shared = work;
    work = aloneDir.path();
    ASSERT_EQ(run("true").exitCode, 0);
    const QMap<QString, QByteArray> alone = contentsBelow(work);
    ASSERT_EQ(alone.size(), 6);
    work = shared;

    // Into an empty folder, and into one the runs make.
    constexpr int kRuns = 60;
    for (int round = 0; round < 4; ++round) {
        QDir(work).removeRecursively();
        if (round % 2 == 0) {
            ASSERT_TRUE(QDir().mkpath(work));
        }
        std::vector<std::unique_ptr<QProcess>> runs;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", temp);
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setProcessEnvironment(env);
            runs.back()->start(QString::fromLocal8Bit(kTool), {sources, work});
        }
        for (auto& process : runs) {
            ASSERT_TRUE(process->waitForFinished(120000));
            EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
        const QMap<QString, QByteArray> together = contentsBelow(work);
        EXPECT_EQ(together.keys(), alone.keys()) << "round " << round;
        for (auto it = alone.begin(); it != alone.end(); ++it)
            EXPECT_TRUE(together.value(it.key()) == it.value()) << it.key().toStdString() << ", round " << round;
    }
}

} // namespace
