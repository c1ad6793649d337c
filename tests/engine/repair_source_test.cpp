// One source repaired with the stop arriving at each of the engine's stop
// points in turn: only images finished before the stop are kept and listed,
// and a source whose main image was not finished says why.

#include "engine/RepairSource.h"
#include "engine/RunState.h"
#include "engine/StopRequest.h"
#include "state/GlobalState.h"
#include "tests/support/TestSupport.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::appSegment;
using testsupport::encodeJpeg;
using testsupport::withSegments;

struct StoppedRun {
    SourceOutcome outcome;
    // Every file the repair left in the work folder, by its path there.
    QMap<QString, QByteArray> files;
    // How many times the engine asked whether to stop.
    int polls = 0;
};

// Repairs source into a fresh work folder; the user's stop arrives just
// before the engine's stopAt-th look at it (never for 0).
StoppedRun repairStoppedAt(const QString& source, int stopAt)
{
    testsupport::resetRunState();
    QTemporaryDir work;
    StoppedRun run;
    {
        const platform::StandIn<bool()> user(stoprequest::seen, [&] {
            if (++run.polls == stopAt)
                runstate::requestStop();
            return globalState.stopRequested != 0;
        });
        run.outcome = repairSource(source, work.path() + "/");
    }
    run.files = testsupport::contentsBelow(work.path());
    runstate::idle();
    return run;
}

// Where a listed name's file stands in the work folder.
QString fileOf(const QString& listedName, bool thumbnail)
{
    const QString name = listedName.mid(1); // names begin with "/"
    return thumbnail ? QStringLiteral("Thumbnail Repaired/") + name : name;
}

TEST(StopDuringSource, KeepsAndListsOnlyWhatWasFinished)
{
    QTemporaryDir sources;
    const QByteArray gap(8, '\0');
    // A progressive photo with two thumbnails in its EXIF segment (the
    // thumbnails follow the main image), and three photos one behind the
    // other (the first is the main image, read as a stream of its own).
    const QMap<QString, QByteArray> photos = {
        {"exif.jpg",
            withSegments(testsupport::encodeProgressiveJpeg(320, 240),
                {appSegment(0xE1, {encodeJpeg(16, 12, 80), encodeJpeg(20, 10, 80)})})},
        {"trio.jpg", encodeJpeg(40, 30) + gap + encodeJpeg(32, 24, 80) + gap + encodeJpeg(24, 18, 70)},
    };
    for (auto photo = photos.begin(); photo != photos.end(); ++photo) {
        SCOPED_TRACE(photo.key().toStdString());
        const QString path = sources.path() + "/" + photo.key();
        ASSERT_TRUE(testsupport::writeFile(path, photo.value()));
        const StoppedRun whole = repairStoppedAt(path, 0);
        ASSERT_TRUE(whole.outcome.repaired());
        ASSERT_EQ(whole.outcome.thumbnails().size(), 2);
        const QString mainFile = fileOf(whole.outcome.resultNames.first(), false);
        ASSERT_TRUE(whole.files.contains(mainFile));

        QSet<int> thumbnailsKept;
        bool stoppedSeen = false;
        for (int stopAt = 1; stopAt <= whole.polls; ++stopAt) {
            SCOPED_TRACE(stopAt);
            const StoppedRun run = repairStoppedAt(path, stopAt);
            const SourceOutcome& outcome = run.outcome;
            EXPECT_FALSE(outcome.invalid);
            EXPECT_TRUE(outcome.writeFailures.isEmpty());
            // What is kept is what the whole repair makes, byte for byte,
            // and exactly what is listed: no name without its file.
            QMap<QString, QByteArray> listed;
            if (outcome.repaired()) {
                listed.insert(mainFile, whole.files.value(mainFile));
            } else {
                EXPECT_EQ(outcome.notRepaired, NotRepaired::Stopped);
                EXPECT_EQ(outcome.reason, QStringLiteral("stopped before it was finished"));
                stoppedSeen = true;
            }
            const QStringList thumbnails = outcome.thumbnails();
            EXPECT_EQ(thumbnails, whole.outcome.thumbnails().mid(0, thumbnails.size()));
            for (const QString& name : thumbnails)
                listed.insert(fileOf(name, true), whole.files.value(fileOf(name, true)));
            EXPECT_EQ(run.files.keys(), listed.keys());
            EXPECT_TRUE(run.files == listed) << "an image kept unlike the whole repair's";
            if (outcome.repaired())
                thumbnailsKept.insert(int(thumbnails.size()));
        }
        // The stop came while the main image was worked on, and after it,
        // before each thumbnail was finished.
        EXPECT_TRUE(stoppedSeen);
        EXPECT_EQ(thumbnailsKept, QSet<int>({0, 1}));
    }
}

} // namespace
