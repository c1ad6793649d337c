// repair_folder over names that Qt's own decoding would change: folders
// given relative to a working folder whose bytes are not valid UTF-8, a
// temporary folder whose name is not valid UTF-8, and two photos whose names
// differ only by a byte-order mark at the start. Each name keeps its bytes
// from the command line or the listing to the system, so every photo is
// repaired from its own file into the folder named.

#include "devsupport/WorkFolderMark.h"
#include "tests/bench/RepairFolderTool.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using repairfoldertool::kTool;
using repairfoldertool::ToolRun;

// Names Qt cannot hold are written and read here by their bytes alone.
bool writeBytes(const QByteArray& path, const QByteArray& contents)
{
    FILE* out = std::fopen(path.constData(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(contents.constData(), 1, size_t(contents.size()), out) == size_t(contents.size());
    return std::fclose(out) == 0 && written;
}

QByteArray readBytes(const QByteArray& path)
{
    QByteArray contents;
    if (FILE* in = std::fopen(path.constData(), "rb")) {
        char block[4096];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, in)) > 0)
            contents.append(block, qsizetype(got));
        std::fclose(in);
    }
    return contents;
}

// The names in folder, sorted; empty when it cannot be listed.
QList<QByteArray> namesIn(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* entries = opendir(folder.constData())) {
        while (const dirent* entry = readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(entry->d_name);
        }
        closedir(entries);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below folder by its path from there, with its bytes, but the
// marks of work folders, which are no output.
QMap<QByteArray, QByteArray> contentsBelow(const QByteArray& folder, const QByteArray& relative = {})
{
    QMap<QByteArray, QByteArray> contents;
    for (const QByteArray& name : namesIn(folder + relative)) {
        if (workfoldermark::isMarkName(name))
            continue;
        const QByteArray path = relative + '/' + name;
        struct stat status {};
        if (lstat((folder + path).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            contents.insert(contentsBelow(folder, path));
        else
            contents.insert(path, readBytes(folder + path));
    }
    return contents;
}

// A photo with one thumbnail, different for each seed.
QByteArray photoWithThumbnail(int seed)
{
    return testsupport::withSegments(testsupport::encodeJpeg(160 + 16 * seed, 120),
                                     {testsupport::appSegment(0xE1, {testsupport::encodeJpeg(40 + 8 * seed, 30)})});
}

class RepairFolderNames : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifndef HALVORA_REPAIR_FOLDER
        GTEST_SKIP() << "the benchmarks and tools are not built";
#endif
        ASSERT_TRUE(baseDir.isValid());
        base = QFile::encodeName(baseDir.path());
        ASSERT_EQ(mkdir(base + "/scratch", 0700), 0);
        ASSERT_EQ(mkdir(base + "/t", 0700), 0);
    }
    // Qt cannot name every file these tests make, so rm removes them.
    void TearDown() override
    {
        for (const char* folder : {"/scratch", "/t", "/alone"})
            QProcess::execute("rm", {"-rf", baseDir.path() + folder});
    }

    static int mkdir(const QByteArray& path, mode_t mode) { return ::mkdir(path.constData(), mode); }

    // Runs the shell line script in base with TMPDIR at base/scratch; the line
    // starts the tool itself ("$TOOL"), so that it alone makes the bytes of
    // the names it is given (printf '\351' is the byte 0xE9).
    ToolRun run(const QString& script)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", QFile::decodeName(base + "/scratch"));
        env.insert("TOOL", QFile::decodeName(kTool));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QFile::decodeName(base));
        process.start("sh", {"-c", script});
        return repairfoldertool::finish(process);
    }

    // What the tool gives for each photo repaired alone: a folder of its own
    // holding only it, under its own name, into a work folder of its own.
    QMap<QByteArray, QByteArray> repairedAlone(const QByteArray& name, const QByteArray& photo)
    {
        const QByteArray folder = base + "/alone";
        QProcess::execute("rm", {"-rf", QFile::decodeName(folder)});
        EXPECT_EQ(mkdir(folder, 0700), 0);
        EXPECT_EQ(mkdir(folder + "/src", 0700), 0);
        EXPECT_TRUE(writeBytes(folder + "/src/" + name, photo));
        const ToolRun r = run("exec \"$TOOL\" alone/src alone/work");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return contentsBelow(folder + "/work");
    }

    QTemporaryDir baseDir;
    QByteArray base;
};

// A photo whose name is as long as the disk holds: its image is repaired,
// and its thumbnail, whose name the disk cannot hold, is named as not
// written for that alone; no file can stand under such a name, so none is
// told of as left by an earlier run.
TEST_F(RepairFolderNames, AThumbnailNameTooLongForTheDiskIsNamedForThatAlone)
{
    const QByteArray stem(251, 'p');
    ASSERT_EQ(mkdir(base + "/t/src", 0700), 0);
    ASSERT_TRUE(writeBytes(base + "/t/src/" + stem + ".jpg", photoWithThumbnail(1)));
    const ToolRun r = run("exec \"$TOOL\" t/src t/work");
    EXPECT_EQ(r.exitCode, 1);
    const QByteArray told = stem + ".jpg: " + stem + "_[T1].jpg not written: file name too long\n";
    EXPECT_EQ(r.err.toStdString(), told.toStdString());
    EXPECT_FALSE(readBytes(base + "/t/work/" + stem + ".jpg").isEmpty());
}

// A relative source folder and work folder with a Latin-1 byte in their
// names, inside a plain working folder and inside one that has such a byte
// too: the photos are read from the folder given and repaired into the
// folder given, and no folder is made under a name that holds U+FFFD in
// their place.
TEST_F(RepairFolderNames, RelativeFoldersWhoseNamesAreNotValidUtf8KeepTheirBytes)
{
    const QByteArray photo = photoWithThumbnail(0);
    const QMap<QByteArray, QByteArray> alone = repairedAlone("photo.jpg", photo);
    ASSERT_EQ(alone.size(), 2);

    // Each working folder, and how printf writes its name.
    const QList<std::pair<QByteArray, QString>> workingFolders = {{"plain", "plain"}, {"caf\xe9", "caf\\351"}};
    for (const auto& [name, printed] : workingFolders) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray working = base + "/t/" + name;
        ASSERT_EQ(mkdir(working, 0700), 0);
        ASSERT_EQ(mkdir(working + "/src-\xe9", 0700), 0);
        ASSERT_TRUE(writeBytes(working + "/src-\xe9/photo.jpg", photo));

        const ToolRun r = run("cd \"t/$(printf '" + printed + "')\" && "
                              "exec \"$TOOL\" \"$(printf 'src-\\351')\" \"$(printf 'w-\\351')\"");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(namesIn(working), QList<QByteArray>({"src-\xe9", "w-\xe9"}));
        EXPECT_EQ(contentsBelow(working + "/w-\xe9"), alone);
    }
}

// A temporary folder whose name is not valid UTF-8 is worked in: the private
// folder is made in it, and the photo is repaired as it is elsewhere.
TEST_F(RepairFolderNames, ATemporaryFolderWhoseNameIsNotValidUtf8IsWorkedIn)
{
    const QByteArray photo = photoWithThumbnail(1);
    const QMap<QByteArray, QByteArray> alone = repairedAlone("photo.jpg", photo);
    ASSERT_EQ(alone.size(), 2);
    ASSERT_EQ(mkdir(base + "/t/src", 0700), 0);
    ASSERT_TRUE(writeBytes(base + "/t/src/photo.jpg", photo));

    const ToolRun r = run("export TMPDIR=\"$(pwd)/t/$(printf 'tmp-caf\\351')\" && mkdir \"$TMPDIR\" && "
                          "exec \"$TOOL\" t/src t/work");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(contentsBelow(base + "/t/work"), alone);
    EXPECT_EQ(namesIn(base + "/t"), QList<QByteArray>({"src", "tmp-caf\xe9", "work"}));
    EXPECT_EQ(namesIn(base + "/t/tmp-caf\xe9"), QList<QByteArray>({"halvora-" + QByteArray::number(geteuid())}));
}

// "a.jpg" and the same name behind a byte-order mark are two photos: each is
// listed under its own name and repaired from its own file, byte for byte as
// it is repaired alone, and neither takes the other's name.
TEST_F(RepairFolderNames, ANameThatBeginsWithAByteOrderMarkIsAPhotoOfItsOwn)
{
    const QByteArray mark = "\xef\xbb\xbf";
    const QMap<QByteArray, QByteArray> photos = {{"a.jpg", photoWithThumbnail(2)}, {mark + "a.jpg", photoWithThumbnail(3)}};
    ASSERT_EQ(mkdir(base + "/t/src", 0700), 0);
    for (auto it = photos.begin(); it != photos.end(); ++it)
        ASSERT_TRUE(writeBytes(base + "/t/src/" + it.key(), it.value()));

    const ToolRun r = run("exec \"$TOOL\" t/src t/work");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    QMap<QString, QString> listed;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = QRegularExpression("^(\\S+) +[0-9.]+ ms  (.*)$").match(line);
        if (m.hasMatch())
            listed.insert(m.captured(1), m.captured(2));
    }
    EXPECT_EQ(listed, (QMap<QString, QString>{{"a.jpg", "/a.jpg | /a_[T1].jpg"},
                                              {QStringLiteral(u"\ufeffa.jpg"), QStringLiteral(u"/\ufeffa.jpg | /\ufeffa_[T1].jpg")}}))
        << r.out.toStdString();

    const QMap<QByteArray, QByteArray> together = contentsBelow(base + "/t/work");
    QMap<QByteArray, QByteArray> expected;
    for (auto it = photos.begin(); it != photos.end(); ++it) {
        SCOPED_TRACE(it.key().toHex().toStdString());
        const QMap<QByteArray, QByteArray> alone = repairedAlone(it.key(), it.value());
        EXPECT_EQ(alone.size(), 2);
        expected.insert(alone);
    }
    QList<QByteArray> names = {"/a.jpg", "/Thumbnail Repaired/a_[T1].jpg", "/" + mark + "a.jpg",
                               "/Thumbnail Repaired/" + mark + "a_[T1].jpg"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(expected.keys(), names);
    EXPECT_EQ(together.keys(), names);
    EXPECT_TRUE(together == expected) << "each output is what its own photo gives alone";
}

} // namespace
