#pragma once

#include "engine/CurrentFileScan.h"
#include "platform/IoOutcome.h"
#include "state/RepairResult.h"

#include <QString>

#include <cstdio>
#include <functional>

class SaveFile;
class jpg_repair;

// The steps both repair drivers take for every image: rebuild into a scratch
// file, check that it decodes, move it into the work folder, record a result.
namespace repairsteps {

// The scratch folder: the temporary folder's "Corvane" subfolder, ending in
// "/" (empty, as are the scratch paths, when the copy has no temporary
// folder).
QString scratchFolder();
QString scratchFolderName();
bool isInScratchFolder(const QString& path);
// Where the extracted thumbnail or stream goes ("temp.jpg").
QString extractionPath();
// Where a thumbnail is rebuilt before its decode check.
QString rebuiltThumbnailPath(const QString& thumbnailName);
// Where the source's main image or embedded stream is rebuilt before its
// decode check: under the source's name (sourceName), "_" before it for a
// source named like the extraction.
QString rebuiltSourcePath();

// True while the user has answered "skip" or "skip all" for this source.
bool skipAnswerStands();

// Rebuilds an image into the scratch file at path with write, unless a skip
// answer stands. Failed when the file cannot be made or a write to it fails.
platform::IoOutcome rebuildInto(const QString& path, const std::function<platform::IoOutcome(FILE*)>& write);

// Reopens the extraction file and scans it as the current file
// (currentfile::scan); the copy length becomes its size.
using Scan = currentfile::Scan;
void rescanExtraction(jpg_repair& scanner, Scan scan);

// How the rebuilt image reaches its output: whole, or its first copyLength
// bytes (the size of the extraction it was rebuilt from).
enum class Copy { Whole, ExtractionLength };

// Copies the rebuilt image (rebuiltTempPath) to finalPath through a staging
// file of this write's own in the same folder, renamed only once every byte
// is written, so a failed write never leaves a partial file under the final
// name. Failed when the output cannot be created or written, or when
// finalPath is the source itself or an output this pass already wrote
// (EEXIST); any other file under that name is replaced.
platform::IoOutcome writeOutput(SaveFile& save, const QString& finalPath, Copy copy);

// Notes that the image meant for path could not be written, and why; the
// user is told once the pass ends. Not noted once a read of the source or its
// scratch files has failed: that is the source's failure, told as such.
void recordWriteFailure(const QString& path, const platform::IoOutcome& outcome);

// Counts and appends one result with the driver's current status.
void recordResult(SaveFile& save, const QString& outputPath, const QString& displayName);

// Notes that the result just recorded has no file, and why; what an earlier
// run left under path, where its file would have stood, is removed
// (passoutputs::removeEarlier).
void recordUnwritten(const QString& path, UnwrittenResult::Why why);

// What happens after a rebuild (whose outcome is rebuilt): a decodable image
// is written to finalPath and recorded as written; one that does not decode
// is recorded with the marker-missing status under displayName, written
// nowhere (recordUnwritten). Either way under the name the pass gives it (passoutputs::claim):
// finalPath and displayName, or their "Copy(n)_" name when an earlier
// output of the pass took them. An image whose rebuild or output could not
// be written is no result: it is recorded as a write failure, and the
// source's work ends.
// Once a read of the source or its scratch files has failed, nothing is
// written or recorded: the source's read failure tells it; nor once the user
// has asked to stop. Either way the rebuilt scratch file is dropped. False
// when the source's work ends: a skip answer, a write failure, a failed read
// or the stop.
bool validateAndWrite(SaveFile& save, const platform::IoOutcome& rebuilt, const QString& finalPath,
                      const QString& failedOutputPath, const QString& displayName, Copy copy);

// Runs the driver's last step when it goes out of scope: the scratch files
// are dropped, the scratch folder is wiped and the thumbnail progress goes
// back to 0.
class DriverEnd {
public:
    DriverEnd() = default;
    ~DriverEnd();
    DriverEnd(const DriverEnd&) = delete;
    DriverEnd& operator=(const DriverEnd&) = delete;
};

} // namespace repairsteps
