#pragma once

// The repair of one source as a pass runs it: the window's pass, the batch
// tool, the benchmarks, the fuzz targets and the tests all call this one step
// and read its outcome.

#include "state/RepairResult.h"

#include <QList>
#include <QString>
#include <QStringList>

// Why a source has no repaired main image.
enum class NotRepaired {
    No,           // its main image was written, or the source is an invalid file
    CannotRead,   // the source could not be opened, or a read of it or its scratch files failed
    NotWritten,   // its main image could not be written (the write failure says why)
    NotDecodable, // no image rebuilt from it decodes
    Stopped,      // the pass was stopped before its main image was written
};

// One thing a pass names about a source after it: the source itself, not
// repaired, or one of its images, not written.
struct SourceFailure {
    enum class Of { Source, Write };
    Of of = Of::Source;
    // The source's file name, or the name of the image not written.
    QString name;
    // Why, in the user's words.
    QString reason;
};

// Whether SourceOutcome::failures() also names each listed result that has
// no file (a thumbnail that does not decode, the main image of an invalid
// file): the window shows those in its rows, the batch tool names them.
enum class ListedWithoutFile { Left, Named };

struct [[nodiscard]] SourceOutcome {
    // As the engine lists them: the main image's name first (also when it
    // was not written), then every thumbnail's; each the name the pass gave
    // it, a "Copy(n)_" name when an earlier output took its own.
    QStringList resultNames;
    // The file name the main image was written under; empty when it was
    // not written.
    QString mainImageWrittenAs;
    // The main image lacks a marker a decoder needs.
    bool invalid = false;
    // The images of this source that could not be written, and why.
    QList<WriteFailure> writeFailures;
    // The results listed in resultNames that have no file of this pass.
    QList<UnwrittenResult> unwritten;
    NotRepaired notRepaired = NotRepaired::No;
    // Why, in the user's words ("cannot be read: permission denied"); empty
    // while notRepaired is No.
    QString reason;

    bool repaired() const { return notRepaired == NotRepaired::No; }
    // The names after the main image's: every thumbnail recovered.
    QStringList thumbnails() const { return resultNames.mid(1); }
    // Why the result listed at index of resultNames has no file, in the
    // user's words; empty when it was written.
    QString whyNotWritten(qsizetype index) const;
    // What a pass names about the source called sourceFileName: the source
    // when it has no repaired main image, then each image not written (with
    // ListedWithoutFile::Named, each listed one too). A main image that
    // could not be written is named by its write failure alone, one that
    // does not decode by the source's failure alone.
    QList<SourceFailure> failures(const QString& sourceFileName,
                                  ListedWithoutFile listed = ListedWithoutFile::Left) const;
};

// Repairs the source at path into workFolder (which ends in "/"). The
// results stay in the run-state record's result list for the save; the
// result names and write failures are appended there too.
SourceOutcome repairSource(const QString& path, const QString& workFolder);
