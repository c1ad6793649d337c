// The folders repair_folder writes into: a new one, an empty one, or one an
// earlier run of it made. A folder that holds anything else is the user's,
// however its files are named: the run is refused before it makes or clears
// anything, and not a byte there changes. An empty folder argument names no
// folder, the working one included.

#include "devsupport/WorkFolderMark.h"
#include "tests/bench/RepairFolderTool.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using repairfoldertool::kTool;
using repairfoldertool::ToolRun;
using testsupport::contentsBelow;
using testsupport::encodeJpeg;
using testsupport::writeFile;

// A camera's photo: its image and its embedded thumbnail, different for
// each size.
QByteArray cameraPhoto(int width, int height)
{
    return testsupport::withSegments(encodeJpeg(width, height),
                                     {testsupport::appSegment(0xE1, {encodeJpeg(width / 4, height / 4)})});
}

// A camera's photo whose main image lacks its scan: its thumbnail alone
// can be repaired.
QByteArray cutBeforeScan(int width, int height)
{
    QByteArray photo = cameraPhoto(width, height);
    photo.truncate(photo.lastIndexOf("\xFF\xDA"));
    return photo;
}

QString refusal(const QString& folder)
{
    return "repair_folder: cannot write into " + folder
           + "/: it holds files this tool did not make; give a new or empty folder, or one an earlier run of it "
             "made\n";
}

// Every entry below folder, hidden ones and folders included, by its path
// from there: what a refused run must leave as it was.
QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Whether folder holds its own mark, as a file and no link.
bool holdsTheMark(const QString& folder)
{
    const QFileInfo mark(folder + "/" + repairfoldertool::markNameOf(folder));
    return mark.isFile() && !mark.isSymLink();
}

QString copyRefusal(const QString& folder)
{
    return "repair_folder: cannot write into " + folder
           + "/: it holds files this tool did not make here (it is a copy or a restore of a work folder, or its disk "
             "renumbers its folders); give a new or empty folder\n";
}

QString noBirthTimeRefusal(const QString& folder)
{
    return "repair_folder: cannot write into " + folder
           + "/: it holds files, and its disk does not record when a folder was made, by which this tool knows its "
             "own; give a new or empty folder\n";
}

// The mark that a folder of own's number born a second earlier carries: a
// new folder that took the number an earlier run's folder left free.
QByteArray bornASecondEarlier(const QByteArray& own)
{
    const qsizetype birth = own.lastIndexOf('-') + 1;
    const qsizetype fraction = own.lastIndexOf('.');
    return own.left(birth) + QByteArray::number(own.mid(birth, fraction - birth).toLongLong() - 1) + own.mid(fraction);
}

// The mark of own's folder as the previous version named it: by its number
// alone.
QByteArray numberOnly(const QByteArray& own)
{
    return own.left(own.lastIndexOf('-'));
}

class RepairFolderWorkFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef HALVORA_REPAIR_FOLDER
        GTEST_SKIP() << "the benchmarks and tools are not built";
#endif
        ASSERT_TRUE(baseDir.isValid() && tempDir.isValid());
        base = baseDir.path();
        if (repairfoldertool::markNameOf(base).isEmpty())
            GTEST_SKIP() << "the disk of the temporary folder records no birth time";
    }

    // Runs the tool over sources into work (both as given: relative ones
    // from base), with a temporary folder outside base.
    ToolRun run(const QString& sources, const QString& work)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", tempDir.path());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(base);
        process.start(QString::fromLocal8Bit(kTool), {sources, work});
        return repairfoldertool::finish(process);
    }

    void put(const QString& path, const QByteArray& photo)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(base + "/" + path).path()));
        ASSERT_TRUE(writeFile(base + "/" + path, photo));
    }

    // Runs the tool over sources into work (both below base) where the
    // kernel knows no statx: the C library's stand-in then tells no birth
    // time, as a disk that records none does.
    ToolRun runWithoutBirthTimes(const QString& sources, const QString& work)
    {
        const QByteArray tool(kTool);
        const QByteArray sourcesPath = QFile::encodeName(base + "/" + sources);
        const QByteArray workPath = QFile::encodeName(base + "/" + work);
        const QByteArray tmpdir = "TMPDIR=" + QFile::encodeName(tempDir.path());
        const QByteArray out = QFile::encodeName(tempDir.path() + "/run.out");
        const QByteArray err = QFile::encodeName(tempDir.path() + "/run.err");
        std::vector<char*> env;
        for (char** variable = environ; *variable; ++variable) {
            if (strncmp(*variable, "TMPDIR=", 7) != 0)
                env.push_back(*variable);
        }
        env.push_back(const_cast<char*>(tmpdir.constData()));
        env.push_back(nullptr);
        const char* const args[] = {tool.constData(), sourcesPath.constData(), workPath.constData(), nullptr};
        const int exitCode = testsupport::inChildWhereCallFails({SYS_statx}, ENOSYS, [&] {
            const int outFd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int errFd = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
                return 127;
            execve(args[0], const_cast<char* const*>(args), env.data());
            return 127;
        });
        return {exitCode, QString::fromLocal8Bit(testsupport::readFile(QFile::decodeName(out))),
                QString::fromLocal8Bit(testsupport::readFile(QFile::decodeName(err)))};
    }

    QTemporaryDir baseDir;
    QTemporaryDir tempDir;
    QString base;
};

// Repairs put into a folder of the user's own, whose photos share a camera's
// names with the damaged ones, and a thumbnail folder of the user's inside an
// earlier run's folder: refused, whether the photo could be repaired or not.
TEST_F(RepairFolderWorkFolder, AFolderHoldingFilesItDidNotMakeIsRefused)
{
    // An earlier run's folder, and the user's photo put beside the damaged
    // one's name in a copy of it, or beside a link to its mark.
    const auto keptAfterARun = [&](const std::function<void()>& keep) {
        put("dmg/IMG_0001.jpg", cameraPhoto(120, 90));
        ASSERT_EQ(run("dmg", "out").exitCode, 0);
        keep();
        put("kept/IMG_0001.jpg", cameraPhoto(200, 150));
    };
    // A new folder beside an earlier run's, holding a mark whose name is
    // its own turned by marked.
    const auto keptMarkedAs = [&](QByteArray (*marked)(const QByteArray&)) {
        return [&, marked] {
            keptAfterARun([&] {
                ASSERT_TRUE(QDir().mkpath(base + "/kept"));
                put("kept/" + marked(repairfoldertool::markNameOf(base + "/kept")), {});
            });
        };
    };
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString work;
        QString err;
    } cases[] = {
        {"a photo folder, the damaged photo invalid", [&] { put("dmg/IMG_0001.jpg", cutBeforeScan(120, 90)); },
         "pics", refusal(base + "/pics")},
        {"a photo folder, the damaged photo repairable",
         [&] { put("dmg/IMG_0001.jpg", QByteArray(64, '\x55') + cameraPhoto(120, 90)); }, "pics",
         refusal(base + "/pics")},
        {"a folder holding only a link under the mark's name",
         [&] {
             put("dmg/IMG_0001.jpg", cameraPhoto(120, 90));
             ASSERT_TRUE(QDir().mkpath(base + "/linked"));
             ASSERT_TRUE(QFile::link(base + "/pics/other.jpg",
                                     base + "/linked/" + repairfoldertool::markNameOf(base + "/linked")));
         },
         "linked", refusal(base + "/linked")},
        {"a folder holding the user's file under the mark's name",
         [&] {
             put("dmg/IMG_0001.jpg", cameraPhoto(120, 90));
             put("pics/" + repairfoldertool::markNameOf(base + "/pics"), "my notes");
         },
         "pics", refusal(base + "/pics")},
        {"a folder holding only empty files under marks' names with a newline after them",
         [&] {
             put("dmg/IMG_0001.jpg", cameraPhoto(120, 90));
             put("odd/" + QByteArray(workfoldermark::kNameStart) + "\n", {});
             put("odd/" + repairfoldertool::markNameOf(base + "/odd") + "\n", {});
         },
         "odd", refusal(base + "/odd")},
        {"the user's thumbnail folder in an earlier run's folder",
         [&] {
             put("dmg/IMG_0001.jpg", cameraPhoto(120, 90));
             ASSERT_EQ(run("dmg", "out").exitCode, 0);
             ASSERT_TRUE(QDir(base + "/out/Thumbnail Repaired").removeRecursively());
             put("out/Thumbnail Repaired/IMG_0001_[T1].jpg", encodeJpeg(32, 24));
         },
         "out", refusal(base + "/out/Thumbnail Repaired")},
        {"a copy of an earlier run's folder, its mark carried along",
         [&] {
             keptAfterARun([&] {
                 QProcess copy;
                 copy.start("cp", {"-a", base + "/out", base + "/kept"});
                 ASSERT_TRUE(copy.waitForFinished(60000) && copy.exitCode() == 0);
             });
         },
         "kept", copyRefusal(base + "/kept")},
        {"a hard link to an earlier run's mark",
         [&] {
             keptAfterARun([&] {
                 const QByteArray mark = repairfoldertool::markNameOf(base + "/out");
                 ASSERT_TRUE(QDir().mkpath(base + "/kept"));
                 ASSERT_EQ(::link(QFile::encodeName(base + "/out/" + mark).constData(),
                                  QFile::encodeName(base + "/kept/" + mark).constData()),
                           0);
             });
         },
         "kept", copyRefusal(base + "/kept")},
        {"a new folder on a freed number, its mark carried from before", keptMarkedAs(bornASecondEarlier), "kept",
         copyRefusal(base + "/kept")},
        {"the folder's mark as the previous version named it", keptMarkedAs(numberOnly), "kept",
         copyRefusal(base + "/kept")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(base).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(base));
        put("pics/IMG_0001.jpg", cameraPhoto(160, 120));
        put("pics/other.jpg", cameraPhoto(120, 160));
        c.prepare();
        const QMap<QString, QByteArray> before = contentsBelow(base);
        const QStringList entries = entriesBelow(base);

        const ToolRun r = run("dmg", c.work);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(contentsBelow(base), before);
        EXPECT_EQ(entriesBelow(base), entries);
    }
}

// The arguments swapped on a second run: the photos' folder is refused as a
// work folder, and every photo keeps its bytes, its EXIF and its thumbnail.
TEST_F(RepairFolderWorkFolder, ArgumentsSwappedOnASecondRunKeepEveryPhoto)
{
    put("photos/IMG_0001.jpg", cameraPhoto(160, 120));
    put("photos/IMG_0002.jpg", cameraPhoto(120, 160));
    const ToolRun first = run("photos", "out");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QMap<QString, QByteArray> before = contentsBelow(base);
    const QStringList entries = entriesBelow(base);

    const ToolRun r = run("out", "photos");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), refusal(base + "/photos").toStdString());
    EXPECT_EQ(contentsBelow(base), before);
    EXPECT_EQ(entriesBelow(base), entries);
}

// A new folder and an empty one are taken and marked as the tool's, the
// thumbnail folder too; the mark is no output and never listed. A folder an
// earlier run made is taken again under today's rule: its file is replaced
// by the new repair, or removed when the run writes no image under its name.
TEST_F(RepairFolderWorkFolder, ANewAnEmptyOrAnEarlierRunsFolderIsTaken)
{
    put("photos/a.jpg", cameraPhoto(160, 120));
    put("photos/b.jpg", cameraPhoto(120, 160));
    ASSERT_TRUE(QDir().mkpath(base + "/empty"));
    for (const QString work : {"new", "empty"}) {
        SCOPED_TRACE(work.toStdString());
        const ToolRun r = run("photos", work);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(testsupport::filesBelow(base + "/" + work).size(), 4);
        EXPECT_TRUE(holdsTheMark(base + "/" + work));
        EXPECT_TRUE(holdsTheMark(base + "/" + work + "/Thumbnail Repaired"));
    }

    put("photos/a.jpg", cameraPhoto(80, 64));
    put("photos/b.jpg", cutBeforeScan(120, 160));
    const ToolRun again = run("photos", "new");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "b.jpg: b.jpg not written: it lacks a marker a decoder needs\n");
    EXPECT_EQ(QImage(base + "/new/a.jpg").size(), QSize(80, 64));
    EXPECT_EQ(QImage(base + "/new/Thumbnail Repaired/a_[T1].jpg").size(), QSize(20, 16));
    EXPECT_FALSE(QFileInfo::exists(base + "/new/b.jpg"));
    EXPECT_EQ(QImage(base + "/new/Thumbnail Repaired/b_[T1].jpg").size(), QSize(30, 40));

    // Moved within its disk, the folder keeps its number: still the tool's.
    ASSERT_TRUE(QDir(base).rename("new", "moved"));
    put("photos/b.jpg", cameraPhoto(96, 64));
    const ToolRun moved = run("photos", "moved");
    EXPECT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    EXPECT_EQ(QImage(base + "/moved/b.jpg").size(), QSize(96, 64));
    EXPECT_EQ(QImage(base + "/moved/Thumbnail Repaired/b_[T1].jpg").size(), QSize(24, 16));
}

// A folder holding nothing but marks (a copy of a work folder emptied as a
// listing shows it, an earlier version's marks) holds nothing of the user's:
// it is taken as an empty folder, and keeps no mark but its own.
TEST_F(RepairFolderWorkFolder, AFolderHoldingOnlyMarksIsEmpty)
{
    put("photos/a.jpg", cameraPhoto(160, 120));
    ASSERT_EQ(run("photos", "out").exitCode, 0);
    const QString emptied = base + "/emptied";
    const struct {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"a copy of a work folder, its visible entries removed",
         [&] {
             QProcess copy;
             copy.start("cp", {"-a", base + "/out", emptied});
             ASSERT_TRUE(copy.waitForFinished(60000) && copy.exitCode() == 0);
             const QFileInfoList visible = QDir(emptied).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
             ASSERT_EQ(visible.size(), 2);
             for (const QFileInfo& entry : visible)
                 ASSERT_TRUE(entry.isDir() ? QDir(entry.filePath()).removeRecursively()
                                           : QFile::remove(entry.filePath()));
         }},
        {"the marks of earlier versions",
         [&] {
             ASSERT_TRUE(QDir().mkpath(emptied));
             put("emptied/" + QByteArray(workfoldermark::kNameStart), {});
             put("emptied/" + numberOnly(repairfoldertool::markNameOf(emptied)), {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(emptied).removeRecursively());
        c.prepare();
        ASSERT_FALSE(entriesBelow(emptied).isEmpty());

        const ToolRun r = run("photos", "emptied");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString own = repairfoldertool::markNameOf(emptied);
        const QString thumbnailsOwn = repairfoldertool::markNameOf(emptied + "/Thumbnail Repaired");
        EXPECT_EQ(entriesBelow(emptied),
                  QStringList({own, "Thumbnail Repaired", "Thumbnail Repaired/" + thumbnailsOwn,
                               "Thumbnail Repaired/a_[T1].jpg", "a.jpg"}));
    }
}

// On a disk that records no birth time (some network and FUSE file
// systems) no mark can name a folder alone: an earlier run's folder is
// refused with every file as it was, and only a new or empty folder is
// taken, left unmarked.
TEST_F(RepairFolderWorkFolder, OnADiskWithoutBirthTimesOnlyANewOrEmptyFolderIsTaken)
{
    put("photos/a.jpg", cameraPhoto(160, 120));
    ASSERT_EQ(run("photos", "out").exitCode, 0);
    put("photos/a.jpg", cameraPhoto(80, 64));
    const QMap<QString, QByteArray> before = contentsBelow(base);
    const QStringList entries = entriesBelow(base);

    const ToolRun earlier = runWithoutBirthTimes("photos", "out");
    EXPECT_EQ(earlier.exitCode, 1);
    EXPECT_EQ(earlier.err.toStdString(), noBirthTimeRefusal(base + "/out").toStdString());
    EXPECT_EQ(contentsBelow(base), before);
    EXPECT_EQ(entriesBelow(base), entries);

    const ToolRun fresh = runWithoutBirthTimes("photos", "fresh");
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err.toStdString();
    EXPECT_EQ(entriesBelow(base + "/fresh"),
              QStringList({"Thumbnail Repaired", "Thumbnail Repaired/a_[T1].jpg", "a.jpg"}));
    EXPECT_EQ(QImage(base + "/fresh/a.jpg").size(), QSize(80, 64));
}

// An earlier run's folder as the folder of the photos: its marks are no
// photos, never listed, repaired or counted among the outputs.
TEST_F(RepairFolderWorkFolder, AWorkFoldersMarksAreNoPhotos)
{
    put("photos/a.jpg", cameraPhoto(160, 120));
    ASSERT_EQ(run("photos", "out").exitCode, 0);
    ASSERT_TRUE(holdsTheMark(base + "/out"));
    const QStringList entries = entriesBelow(base + "/out");

    const ToolRun r = run("out", "again");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("a.jpg ")) << r.out.toStdString();
    EXPECT_EQ(r.out.count('\n'), 1) << r.out.toStdString();
    const QString againsMark = repairfoldertool::markNameOf(base + "/again");
    const QString thumbnailsMark = repairfoldertool::markNameOf(base + "/again/Thumbnail Repaired");
    EXPECT_EQ(entriesBelow(base + "/again"),
              QStringList({againsMark, "Thumbnail Repaired", "Thumbnail Repaired/" + thumbnailsMark, "a.jpg"}));
    EXPECT_EQ(entriesBelow(base + "/out"), entries);
}

// An empty argument (as from "$OUT" with OUT unset) names no folder: not the
// working folder, whose own photo under an output's name stays as it was,
// and nothing is made there.
TEST_F(RepairFolderWorkFolder, AnEmptyFolderArgumentNamesNoFolder)
{
    put("xa.jpg", cameraPhoto(160, 120));
    put("x/xa.jpg", cameraPhoto(120, 160));
    const QMap<QString, QByteArray> before = contentsBelow(base);
    const QStringList entries = entriesBelow(base);
    const struct {
        QString sources;
        QString work;
        QString err;
    } cases[] = {
        {"", "out", "repair_folder: cannot read the folder : no such file or directory\n"},
        {"x", "", "repair_folder: cannot make the work folder : no such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        const ToolRun r = run(c.sources, c.work);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(contentsBelow(base), before);
        EXPECT_EQ(entriesBelow(base), entries);
    }
}

// What another process does while a run makes its work folder: it makes the
// folder first, holding what it put there. Set before the fork; the run's own
// mkdir then reports success, as though the run had made the folder.
enum class MadeBy { User, AnotherRun };

struct {
    QByteArray folder;
    MadeBy by = MadeBy::User;
    QByteArray file; // none when empty
    QByteArray contents;
} meanwhile;

void putFile(const QByteArray& path, const QByteArray& contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, contents.constData(), size_t(contents.size()));
        ::close(fd);
    }
}

void folderMadeMeanwhile()
{
    // mkdirat: the run's own call, trapped, is mkdir.
    if (syscall(SYS_mkdirat, AT_FDCWD, meanwhile.folder.constData(), 0777) != 0)
        return;
    // Another run marks the folder before it writes there.
    if (meanwhile.by == MadeBy::AnotherRun)
        putFile(meanwhile.folder + "/" + repairfoldertool::markNameOf(QFile::decodeName(meanwhile.folder)), {});
    if (!meanwhile.file.isEmpty())
        putFile(meanwhile.folder + "/" + meanwhile.file, meanwhile.contents);
}

// A folder that appears between the run's look and its making is judged
// through the descriptor it would be marked through: one holding a user's
// photo is refused, the photo untouched and no mark put beside it; one
// holding nothing, or the mark of a run started at once, is taken.
TEST(WorkFolderMadeMeanwhile, IsTakenOnlyWhenItIsTheToolsOwn)
{
#if defined(SYS_mkdir)
    const testsupport::FailingCall mkdirCall{SYS_mkdir};
#else
    GTEST_SKIP() << "mkdir is mkdirat here: the trap would catch another process's making too";
#endif
    const QByteArray photo = encodeJpeg(64, 48);
    const struct {
        const char* what;
        MadeBy by;
        QByteArray file;
        workfoldermark::Verdict verdict;
    } cases[] = {
        {"a user's photo in it", MadeBy::User, "IMG_0001.jpg", workfoldermark::Verdict::HoldsOthers},
        {"nothing in it", MadeBy::User, "", workfoldermark::Verdict::Taken},
        {"another run's output in it", MadeBy::AnotherRun, "IMG_0001.jpg", workfoldermark::Verdict::Taken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString folder = base.path() + "/pics";
        meanwhile = {QFile::encodeName(folder), c.by, c.file, photo};
        const int verdict = testsupport::inChildWhereCallRunsInstead(mkdirCall, folderMadeMeanwhile, [&] {
            const workfoldermark::Judged judged = workfoldermark::take(folder + "/", platform::FinalLink::Followed);
            return judged.io.succeeded() ? int(judged.verdict) : 100;
        });
        EXPECT_EQ(verdict, int(c.verdict));
        QStringList entries;
        if (c.verdict == workfoldermark::Verdict::Taken)
            entries << repairfoldertool::markNameOf(folder);
        if (!c.file.isEmpty()) {
            entries << c.file;
            EXPECT_EQ(testsupport::readFile(folder + "/" + c.file), photo);
        }
        EXPECT_EQ(entriesBelow(folder).join(" | ").toStdString(), entries.join(" | ").toStdString());
    }
}

// Another run started at once takes the folder in the instant this run
// looks into it: it marks the folder and writes there while this run lists
// it, or puts its mark there first while this run marks it. Either way the
// folder is the tool's, and this run takes it beside the other.
TEST(WorkFolderTakenAtOnce, IsTakenWhicheverRunMarksItFirst)
{
    const QByteArray photo = encodeJpeg(64, 48);
    const struct {
        const char* what;
        testsupport::FailingCall call;
        QByteArray written; // none when empty
    } cases[] = {
        {"marked and written into while this run lists it", {SYS_getdents64}, "IMG_0001.jpg"},
        {"marked first while this run marks it", {SYS_openat, 2, O_EXCL, O_EXCL}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString folder = base.path() + "/out";
        ASSERT_TRUE(QDir().mkdir(folder));
        const QByteArray mark = repairfoldertool::markNameOf(folder);
        if (mark.isEmpty())
            GTEST_SKIP() << "the disk of the temporary folder records no birth time";
        // mknod: another run's O_EXCL open would wait on the trap itself.
        const auto anotherRun = [&] {
            (void)!::mknod(QFile::encodeName(folder + "/" + mark).constData(), S_IFREG | 0644, 0);
            if (!c.written.isEmpty())
                putFile(QFile::encodeName(folder) + "/" + c.written, photo);
        };
        const int verdict = testsupport::inChildWhereFirstCallWaitsFor(c.call, anotherRun, [&] {
            const workfoldermark::Judged judged = workfoldermark::take(folder + "/", platform::FinalLink::Followed);
            return judged.io.succeeded() ? int(judged.verdict) : 100;
        });
        EXPECT_EQ(verdict, int(workfoldermark::Verdict::Taken));
        QStringList entries {QString::fromLatin1(mark)};
        if (!c.written.isEmpty()) {
            entries << c.written;
            EXPECT_EQ(testsupport::readFile(folder + "/" + c.written), photo);
        }
        EXPECT_EQ(entriesBelow(folder).join(" | ").toStdString(), entries.join(" | ").toStdString());
    }
}

} // namespace
