// A thumbnail folder that cannot be made when the thumbnails' turn comes: the
// main image is repaired, each thumbnail is named with the folder's reason,
// and what an earlier run left under a thumbnail's name goes, or stays named
// with why; nothing is removed through a link.

#include "engine/RepairSource.h"
#include "engine/RunState.h"
#include "platform/FailureReason.h"
#include "platform/TempFolder.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/syscall.h>

namespace {

using testsupport::encodeJpeg;
using testsupport::readFile;
using testsupport::writeFile;

// A photo with two thumbnails, and the names they take.
struct Photo {
    QString fileName;
    QByteArray bytes;
    QStringList thumbnails;
};

// One photo for each driver: two thumbnails in an EXIF segment, and three
// images one behind the other (the first the main image).
QList<Photo> photos()
{
    const QByteArray gap(8, '\0');
    return {
        {"exif.jpg",
         testsupport::withSegments(encodeJpeg(320, 240),
                                   {testsupport::appSegment(0xE1, {encodeJpeg(16, 12, 80), encodeJpeg(20, 10, 80)})}),
         {"exif_[T1].jpg", "exif_[T2].jpg"}},
        {"trio.jpg", encodeJpeg(40, 30) + gap + encodeJpeg(32, 24, 80) + gap + encodeJpeg(24, 18, 70),
         {"trio_[T1].jpg", "trio_[T2].jpg"}},
    };
}

// What a repair named, one line each: "<name>: <reason>", after a first line
// that says whether the photo was repaired.
std::string toldOf(const SourceOutcome& outcome, const QString& fileName)
{
    QStringList lines = {outcome.repaired() ? "repaired" : "not repaired: " + outcome.reason};
    for (const SourceFailure& failure : outcome.failures(fileName))
        lines << failure.name + ": " + failure.reason;
    return lines.join('\n').toStdString();
}

// Repairs source into work in a child where every mkdir is refused (as a
// folder whose permissions changed would refuse it), and returns what it
// named; the child writes it to report.
std::string toldWithMkdirRefused(const QString& source, const QString& work, const QString& report)
{
#if defined(SYS_mkdir)
    const testsupport::FailingCall mkdirCall{SYS_mkdir};
#else
    const testsupport::FailingCall mkdirCall{SYS_mkdirat};
#endif
    const int status = testsupport::inChildWhereCallFails(mkdirCall, EACCES, [&] {
        testsupport::resetRunState();
        const SourceOutcome outcome = repairSource(source, work);
        return writeFile(report, QByteArray::fromStdString(toldOf(outcome, QFileInfo(source).fileName()))) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    return readFile(report).toStdString();
}

TEST(ThumbnailFolderNotMade, EarlierThumbnailsAreClearedOrNamed)
{
    // The private folder is made before any mkdir is refused.
    ASSERT_FALSE(platform::systemTempFolder().isEmpty());
    const QString stoodInTheWay = "; the file an earlier run left under its name could not be removed: ";
    for (const Photo& photo : photos()) {
        SCOPED_TRACE(photo.fileName.toStdString());
        QTemporaryDir base;
        const QString sources = base.path() + "/sources/";
        const QString work = base.path() + "/work/";
        const QString outside = base.path() + "/outside/";
        ASSERT_TRUE(QDir().mkpath(sources) && QDir().mkpath(work + "Thumbnail Repaired") && QDir().mkpath(outside));
        ASSERT_TRUE(writeFile(sources + photo.fileName, photo.bytes));
        for (const QString& name : photo.thumbnails) {
            ASSERT_TRUE(writeFile(work + "Thumbnail Repaired/" + name, "an earlier run's " + name.toUtf8()));
            ASSERT_TRUE(writeFile(outside + name, "another folder's " + name.toUtf8()));
        }

        // The folder stands, but its mkdir is refused: the earlier
        // thumbnails under the names go.
        QStringList expected = {"repaired"};
        for (const QString& name : photo.thumbnails)
            expected << name + ": " + platform::failureReason(EACCES);
        EXPECT_EQ(toldWithMkdirRefused(sources + photo.fileName, work, base.path() + "/report"),
                  expected.join('\n').toStdString());
        EXPECT_FALSE(readFile(work + photo.fileName).isEmpty());
        EXPECT_TRUE(QDir(work + "Thumbnail Repaired").isEmpty());

        // A link put in the folder's place, to a folder holding files under
        // the thumbnails' names: never followed, so those stay, each named.
        ASSERT_TRUE(QDir(work + "Thumbnail Repaired").removeRecursively());
        ASSERT_TRUE(QFile::link(outside, work + "Thumbnail Repaired"));
        testsupport::resetRunState();
        const SourceOutcome outcome = repairSource(sources + photo.fileName, work);
        runstate::idle();
        expected = {"repaired"};
        for (const QString& name : photo.thumbnails)
            expected << name + ": " + platform::failureReason(ENOTDIR) + stoodInTheWay + platform::failureReason(ENOTDIR);
        EXPECT_EQ(toldOf(outcome, photo.fileName), expected.join('\n').toStdString());
        for (const QString& name : photo.thumbnails)
            EXPECT_EQ(readFile(outside + name), "another folder's " + name.toUtf8());

        // A file in the folder's place: no name can stand below it, so
        // nothing is said to stay.
        ASSERT_TRUE(QFile::remove(work + "Thumbnail Repaired"));
        ASSERT_TRUE(writeFile(work + "Thumbnail Repaired", "a file"));
        testsupport::resetRunState();
        const SourceOutcome underAFile = repairSource(sources + photo.fileName, work);
        runstate::idle();
        expected = {"repaired"};
        for (const QString& name : photo.thumbnails)
            expected << name + ": " + platform::failureReason(ENOTDIR);
        EXPECT_EQ(toldOf(underAFile, photo.fileName), expected.join('\n').toStdString());
        EXPECT_EQ(readFile(work + "Thumbnail Repaired"), "a file");
    }
}

} // namespace
