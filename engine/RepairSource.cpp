// The repair of one source and what came of it.

#include "engine/RepairSource.h"

#include "engine/PassOutputs.h"
#include "engine/RunState.h"
#include "engine/jpg_repair.h"
#include "platform/FailureReason.h"
#include "state/GlobalState.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RepairSource", text);
}

// Why the source has no repaired main image, read from what the repair left:
// its first result (the main image's, null when none was recorded), the read
// error and the failures.
NotRepaired whyNotRepaired(const RepairResult* main, const SourceOutcome& outcome)
{
    const GlobalState& g = globalState;
    // A read that failed after the main image was listed is the failure of
    // the image then in progress: the main image stands as it was listed.
    if (main != nullptr && main->status == StatusRepaired)
        return NotRepaired::No;
    if (outcome.invalid)
        return NotRepaired::No;
    if (main != nullptr && main->status == StatusNotWritten)
        return NotRepaired::NotWritten;
    if (!g.sourceRead.succeeded())
        return NotRepaired::CannotRead;
    if (main == nullptr && !outcome.writeFailures.isEmpty())
        return NotRepaired::NotWritten;
    if (main == nullptr && g.stopRequested != 0)
        return NotRepaired::Stopped;
    return NotRepaired::NotDecodable;
}

QString cannotBeRead(const platform::IoOutcome& read)
{
    return tr("cannot be read: %1").arg(platform::failureReason(read.error));
}

QString reasonFor(NotRepaired why, const SourceOutcome& outcome)
{
    switch (why) {
    case NotRepaired::No:
        return {};
    case NotRepaired::CannotRead:
        return cannotBeRead(globalState.sourceRead);
    case NotRepaired::NotWritten:
        return platform::failureReason(outcome.writeFailures.constFirst().io.error);
    case NotRepaired::NotDecodable:
        return tr("no image could be rebuilt that decodes");
    case NotRepaired::Stopped:
        return tr("stopped before it was finished");
    }
    return {};
}

// why, and what became of the file an earlier run left under the name when
// it could not be removed.
QString withEarlierFile(const QString& why, const platform::IoOutcome& earlierRemoved)
{
    if (earlierRemoved.succeeded())
        return why;
    if (earlierRemoved.error == platform::kHoldsASource)
        return why + QStringLiteral("; ") + platform::failureReason(earlierRemoved.error);
    return why + tr("; the file an earlier run left under its name could not be removed: %1")
                     .arg(platform::failureReason(earlierRemoved.error));
}

QString reasonFor(const UnwrittenResult& result)
{
    switch (result.why) {
    case UnwrittenResult::Why::DoesNotDecode:
        return withEarlierFile(tr("it does not decode"), result.earlierRemoved);
    case UnwrittenResult::Why::LacksMarker:
        return withEarlierFile(tr("it lacks a marker a decoder needs"), result.earlierRemoved);
    case UnwrittenResult::Why::NotWritten:
        return withEarlierFile(platform::failureReason(result.writeFailed.error), result.earlierRemoved);
    }
    return {};
}

QString reasonFor(const WriteFailure& failure)
{
    const QString why = failure.of == WriteFailure::Of::Read
        ? cannotBeRead(failure.io)
        : platform::failureReason(failure.io.error);
    return withEarlierFile(why, failure.earlierRemoved);
}

} // namespace

SourceOutcome repairSource(const QString& path, const QString& workFolder)
{
    GlobalState& g = globalState;
    g.workFolder = workFolder;
    g.sourcePath = path;
    g.sourceName = QLatin1Char('/') + QFileInfo(path).fileName();
    // Whatever path reaches it, nothing of the pass is ever written over it.
    passoutputs::noteSources({path});
    runstate::beforeSource();
    const qsizetype failuresBefore = g.writeFailures.size();
    // The list may be empty with a stale tail: then the source's first result
    // becomes the head.
    const RepairResult* lastBefore = g.resultHead != nullptr ? g.resultTail : nullptr;

    g.fileInProgress = 1;
    {
        jpg_repair repair;
        repair.RepairFile(g.sourcePath);
    }
    g.fileInProgress = 0;

    SourceOutcome outcome;
    outcome.resultNames = g.resultNames;
    outcome.invalid = g.invalidFileCount != 0;
    outcome.writeFailures = g.writeFailures.mid(failuresBefore);
    outcome.unwritten = g.unwrittenResults;
    const RepairResult* main = lastBefore != nullptr ? lastBefore->next : g.resultHead;
    if (main != nullptr && main->status == StatusRepaired)
        outcome.mainImageWrittenAs = main->displayName.mid(1);
    outcome.notRepaired = whyNotRepaired(main, outcome);
    outcome.reason = reasonFor(outcome.notRepaired, outcome);
    return outcome;
}

QString SourceOutcome::whyNotWritten(qsizetype index) const
{
    for (const UnwrittenResult& result : unwritten) {
        if (result.index == index)
            return reasonFor(result);
    }
    return {};
}

QList<SourceFailure> SourceOutcome::failures(const QString& sourceFileName, ListedWithoutFile listed) const
{
    QList<SourceFailure> named;
    const bool sourceNamed = !repaired() && notRepaired != NotRepaired::NotWritten;
    if (sourceNamed)
        named.append({SourceFailure::Of::Source, sourceFileName, reason});
    for (const WriteFailure& failure : writeFailures)
        named.append({SourceFailure::Of::Write, failure.fileName, reasonFor(failure)});
    if (listed == ListedWithoutFile::Left)
        return named;
    for (const UnwrittenResult& result : unwritten) {
        // A main image whose write failed is named by its write failure.
        if (result.why == UnwrittenResult::Why::NotWritten)
            continue;
        // The main image that does not decode is the source's failure; only
        // an earlier file left under its name is told besides.
        if (result.index == 0 && sourceNamed && result.earlierRemoved.succeeded())
            continue;
        named.append({SourceFailure::Of::Write, result.fileName, reasonFor(result)});
    }
    return named;
}
