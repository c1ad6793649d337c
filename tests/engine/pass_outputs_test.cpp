// Sources of one pass whose outputs share a name: every output is kept, the
// later one under its "Copy(n)_" name, byte for byte what its photo gives
// when repaired alone. No output or clearing of a pass ever touches one of
// its sources.

#include "engine/PassOutputs.h"
#include "engine/RepairSource.h"
#include "platform/FailureReason.h"
#include "engine/RunState.h"
#include "state/GlobalState.h"
#include "tests/support/FailingCall.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/syscall.h>

namespace {

using testsupport::appSegment;
using testsupport::contentsBelow;
using testsupport::encodeJpeg;
using testsupport::withSegments;

// Where a listed name's file stands in the work folder: the main image's
// (listed first) in the folder itself, a thumbnail's in its subfolder.
QString fileOf(const QStringList& names, int index)
{
    const QString name = names.at(index).mid(1);
    return index == 0 ? name : QStringLiteral("Thumbnail Repaired/") + name;
}

struct Pass {
    QList<SourceOutcome> outcomes;
    QMap<QString, QByteArray> files;
};

// One pass over sources into a fresh work folder, as the window's pass and
// repair_folder run it: one reset, then each source in turn.
Pass repairInOnePass(const QStringList& sources)
{
    QTemporaryDir work;
    Pass pass;
    runstate::reset(runstate::Pass::Running);
    for (const QString& source : sources)
        pass.outcomes << repairSource(source, work.path() + "/");
    pass.files = contentsBelow(work.path());
    runstate::reset(runstate::Pass::Idle);
    return pass;
}

TEST(PassOutputs, SourcesOfOneNameInSeveralFoldersKeepEveryOutput)
{
    QTemporaryDir sources;
    const QByteArray gap(8, '\0');
    // One photo with an EXIF thumbnail, one with two, and three photos one
    // behind the other (its thumbnails come from the stream driver).
    const QList<QByteArray> photos = {
        withSegments(encodeJpeg(300, 200), {appSegment(0xE1, {encodeJpeg(16, 12, 80)})}),
        withSegments(encodeJpeg(200, 300), {appSegment(0xE1, {encodeJpeg(12, 16, 80), encodeJpeg(20, 10, 80)})}),
        encodeJpeg(40, 30) + gap + encodeJpeg(32, 24, 80) + gap + encodeJpeg(24, 18, 70),
    };
    QStringList paths;
    for (const char* folder : {"A", "B", "C"}) {
        ASSERT_TRUE(QDir(sources.path()).mkpath(folder));
        paths << sources.path() + "/" + folder + "/IMG_0001.jpg";
        ASSERT_TRUE(testsupport::writeFile(paths.last(), photos.at(paths.size() - 1)));
    }

    const Pass together = repairInOnePass(paths);
    ASSERT_EQ(together.outcomes.size(), 3);
    const QList<QStringList> names = {
        {"/IMG_0001.jpg", "/IMG_0001_[T1].jpg"},
        {"/Copy(1)_IMG_0001.jpg", "/Copy(1)_IMG_0001_[T1].jpg", "/IMG_0001_[T2].jpg"},
        {"/Copy(2)_IMG_0001.jpg", "/Copy(2)_IMG_0001_[T1].jpg", "/Copy(1)_IMG_0001_[T2].jpg"},
    };
    int outputs = 0;
    for (int i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths.at(i).toStdString());
        const SourceOutcome& outcome = together.outcomes.at(i);
        EXPECT_TRUE(outcome.repaired());
        EXPECT_TRUE(outcome.writeFailures.isEmpty());
        EXPECT_EQ(outcome.resultNames, names.at(i));
        EXPECT_EQ(outcome.mainImageWrittenAs, names.at(i).first().mid(1));

        const Pass alone = repairInOnePass({paths.at(i)});
        const QStringList aloneNames = alone.outcomes.first().resultNames;
        ASSERT_EQ(aloneNames.size(), outcome.resultNames.size());
        ASSERT_EQ(alone.files.size(), aloneNames.size());
        for (int image = 0; image < aloneNames.size(); ++image) {
            const QString file = fileOf(outcome.resultNames, image);
            const QByteArray expected = alone.files.value(fileOf(aloneNames, image));
            EXPECT_TRUE(together.files.value(file) == expected) << file.toStdString();
        }
        outputs += aloneNames.size();
    }
    EXPECT_EQ(together.files.size(), outputs) << QStringList(together.files.keys()).join(", ").toStdString();
}

// The pass's claims: a path taken once per pass whatever its separators, the
// lowest free copy name next, and nothing taken once a new pass begins.
TEST(PassOutputs, EachPathIsClaimedOncePerPass)
{
    runstate::reset(runstate::Pass::Running);
    const QString folder = "/work/Thumbnail Repaired//";
    const struct {
        QString path;
        QString display;
        QString claimedPath;
        QString claimedDisplay;
    } claims[] = {
        {folder + "/p_[T1].jpg", "/p_[T1].jpg", folder + "/p_[T1].jpg", "/p_[T1].jpg"},
        {"/work/Thumbnail Repaired/p_[T1].jpg", "/p_[T1].jpg", "/work/Thumbnail Repaired/Copy(1)_p_[T1].jpg",
         "/Copy(1)_p_[T1].jpg"},
        {folder + "/p_[T1].jpg", "/p_[T1].jpg", folder + "/Copy(2)_p_[T1].jpg", "/Copy(2)_p_[T1].jpg"},
        {"/work//p_[T1].jpg", "/p_[T1].jpg", "/work//p_[T1].jpg", "/p_[T1].jpg"},
        {"/work//p_[t1].jpg", "/p_[t1].jpg", "/work//p_[t1].jpg", "/p_[t1].jpg"},
    };
    for (const auto& c : claims) {
        const passoutputs::Claimed claimed = passoutputs::claim(c.path, c.display);
        EXPECT_EQ(claimed.path, c.claimedPath);
        EXPECT_EQ(claimed.displayName, c.claimedDisplay);
    }
    runstate::reset(runstate::Pass::Running);
    EXPECT_EQ(passoutputs::claim(folder + "/p_[T1].jpg", "/p_[T1].jpg").path, folder + "/p_[T1].jpg");
    runstate::reset(runstate::Pass::Idle);
}

// The photos of a pass lie where its outputs go: in the work folder, or in
// its thumbnail folder under a thumbnail's name. A name that holds one of
// them, whether the pass would write there (a decodable image) or clear it
// (an invalid main image, a thumbnail that does not decode), is left as it
// was, and the image meant for it is named with why; the other outputs are
// written.
TEST(PassOutputs, NoOutputOrClearingTouchesASourceOfThePass)
{
    QByteArray cutBeforeScan = encodeJpeg(120, 90);
    cutBeforeScan.truncate(cutBeforeScan.indexOf("\xFF\xDA"));
    const QByteArray withThumbnails =
        withSegments(encodeJpeg(160, 120), {appSegment(0xE1, {encodeJpeg(40, 30, 80), testsupport::undecodableJpeg()})});
    const QString holdsASource = platform::failureReason(platform::kHoldsASource);
    const struct {
        const char* what;
        QString folder; // where the photos lie, below the work folder
        QMap<QString, QByteArray> photos;
        QStringList failures; // as the window names them
        QStringList written;
    } cases[] = {
        {"the work folder", "", {{"good.jpg", encodeJpeg(80, 60)}, {"X.jpg", cutBeforeScan}},
         {"X.jpg: it lacks a marker a decoder needs; " + holdsASource, "good.jpg: " + holdsASource}, {}},
        {"the thumbnail folder", "Thumbnail Repaired/",
         {{"Y.jpg", withThumbnails}, {"Y_[T1].jpg", encodeJpeg(64, 48)}, {"Y_[T2].jpg", encodeJpeg(48, 64)}},
         {"Y_[T1].jpg: " + holdsASource, "Y_[T2].jpg: it does not decode; " + holdsASource},
         {"Y.jpg", "Y_[T1].jpg", "Y_[T2].jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir work;
        const QString photos = work.path() + "/" + c.folder;
        ASSERT_TRUE(QDir().mkpath(photos));
        QStringList paths;
        for (auto photo = c.photos.begin(); photo != c.photos.end(); ++photo) {
            paths << photos + photo.key();
            ASSERT_TRUE(testsupport::writeFile(paths.last(), photo.value()));
        }

        runstate::reset(runstate::Pass::Running);
        passoutputs::noteSources(paths);
        QStringList failures;
        for (const QString& path : paths) {
            const SourceOutcome outcome = repairSource(path, work.path() + "/");
            for (const SourceFailure& failure : outcome.failures(QFileInfo(path).fileName(), ListedWithoutFile::Named))
                failures << failure.name + ": " + failure.reason;
        }
        runstate::reset(runstate::Pass::Idle);

        EXPECT_EQ(failures, c.failures);
        QMap<QString, QByteArray> expected;
        for (auto photo = c.photos.begin(); photo != c.photos.end(); ++photo)
            expected.insert(c.folder + photo.key(), photo.value());
        const QMap<QString, QByteArray> files = contentsBelow(work.path());
        for (const QString& output : c.written)
            expected.insert(output, files.value(output));
        EXPECT_EQ(files, expected) << QStringList(files.keys()).join(", ").toStdString();
        for (const QString& output : c.written)
            EXPECT_FALSE(files.value(output).isEmpty()) << output.toStdString();
    }
}

// On a read-only disk the system refuses every removal, even of a name that
// holds nothing or cannot be held: only a file that stands is named as one
// that stays, and a folder stays as no image, as on a writable disk.
TEST(PassOutputs, OnAReadOnlyDiskOnlyAnEntryThatStandsIsNamed)
{
    QTemporaryDir work;
    ASSERT_TRUE(testsupport::writeFile(work.path() + "/left.jpg", encodeJpeg(32, 24)));
    ASSERT_TRUE(QDir().mkpath(work.path() + "/folder.jpg"));
    const struct {
        QString name;
        int status; // 0: removed or nothing to remove; else the errno named
    } cases[] = {{"nothing.jpg", 0}, {"left.jpg", EROFS}, {"folder.jpg", 0}, {QString(251, 'n') + "_[T1].jpg", 0}};
    runstate::reset(runstate::Pass::Running);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = work.path() + "/" + c.name;
        const int status = testsupport::inChildWhereCallFails({SYS_unlinkat}, EROFS, [&] {
            const platform::IoOutcome removed = passoutputs::removeEarlier(path, platform::FinalLink::Followed);
            return removed.succeeded() ? 0 : removed.error;
        });
        EXPECT_EQ(status, c.status);
    }
    // On a writable disk a name too long to hold names no entry: nothing to
    // remove, and no failure.
    const QString tooLong = work.path() + "/" + QString(300, 'n') + ".jpg";
    EXPECT_TRUE(passoutputs::removeEarlier(tooLong, platform::FinalLink::Followed).succeeded());
    runstate::reset(runstate::Pass::Idle);
    EXPECT_EQ(testsupport::filesBelow(work.path()), QStringList({work.path() + "/left.jpg"}));
}

} // namespace
