// The repair of one source and what came of it.

#include "engine/RepairSource.h"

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
    if (!g.sourceRead.succeeded())
        return NotRepaired::CannotRead;
    if (main != nullptr && main->status == StatusRepaired)
        return NotRepaired::No;
    if (outcome.invalid)
        return NotRepaired::No;
    if (main == nullptr && !outcome.writeFailures.isEmpty())
        return NotRepaired::NotWritten;
    if (main == nullptr && g.stopRequested != 0)
        return NotRepaired::Stopped;
    return NotRepaired::NotDecodable;
}

QString reasonFor(NotRepaired why, const SourceOutcome& outcome)
{
    switch (why) {
    case NotRepaired::No:
        return {};
    case NotRepaired::CannotRead:
        return tr("cannot be read: %1").arg(platform::failureReason(globalState.sourceRead.error));
    case NotRepaired::NotWritten:
        return platform::failureReason(outcome.writeFailures.constFirst().io.error);
    case NotRepaired::NotDecodable:
        return tr("no image could be rebuilt that decodes");
    case NotRepaired::Stopped:
        return tr("stopped before it was finished");
    }
    return {};
}

QString reasonFor(const UnwrittenResult& result)
{
    QString why = result.why == UnwrittenResult::Why::DoesNotDecode ? tr("it does not decode")
                                                                     : tr("it lacks a marker a decoder needs");
    if (!result.earlierRemoved.succeeded())
        why += tr("; the file an earlier run left under its name could not be removed: %1")
                   .arg(platform::failureReason(result.earlierRemoved.error));
    return why;
}

} // namespace

SourceOutcome repairSource(const QString& path, const QString& workFolder)
{
    GlobalState& g = globalState;
    g.workFolder = workFolder;
    g.sourcePath = path;
    g.sourceName = QLatin1Char('/') + QFileInfo(path).fileName();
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
        named.append({SourceFailure::Of::Write, failure.fileName, platform::failureReason(failure.io.error)});
    if (listed == ListedWithoutFile::Left)
        return named;
    for (const UnwrittenResult& result : unwritten) {
        // The main image that does not decode is the source's failure; only
        // an earlier file left under its name is told besides.
        if (result.index == 0 && sourceNamed && result.earlierRemoved.succeeded())
            continue;
        named.append({SourceFailure::Of::Write, result.fileName, reasonFor(result)});
    }
    return named;
}
