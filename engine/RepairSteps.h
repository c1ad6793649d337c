#pragma once

#include "engine/CurrentFileScan.h"
#include "platform/IoOutcome.h"
#include "platform/FolderWalk.h"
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

// How the folder of an output at path is opened: a thumbnail's folder was
// made not to be a link, and one put in its place since is never followed.
platform::FinalLink folderLinkOf(const QString& path);

// Copies the rebuilt image (rebuiltTempPath) to finalPath through a staging
// file of this write's own in the same folder, renamed only once every byte
// is written, so a failed write never leaves a partial file under the final
// name. Failed when the output cannot be created or written, when finalPath
// holds a source of the pass (platform::kHoldsASource, see
// passoutputs::holdsSource), or when it is an output this pass already
// wrote (EEXIST); any other file under that name is replaced.
platform::IoOutcome writeOutput(SaveFile& save, const QString& finalPath, Copy copy);

// Whether path is already the name the pass gave the image
// (passoutputs::claim), or only where the image was meant to go.
enum class Name { Claimed, Meant };

// The image meant for path (listed as displayName) has no file of this run:
// its write failed (outcome), or a read of the source or its scratch files
// failed. Either way what an earlier run left under its name goes
// (passoutputs::removeEarlier; a source of the pass stays), and the image
// is named once the pass ends: a failed write with its reason; a failed read
// with the read's reason, unless no image of the source was listed before
// it, when the source itself is named as unreadable (then the image is
// named only when a file stays under its name). A main image whose write
// failed is listed all the same, under the name the pass gives it and marked
// not written, so that its photo's thumbnails follow it in the list.
void recordNoFile(SaveFile& save, const QString& path, const QString& displayName, const platform::IoOutcome& outcome,
                  Name name);

// The source could not be opened or read before any image of it was
// rebuilt: the name its main image would have had is cleared as
// recordNoFile clears it.
void recordUnreadSource();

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
// be written, or whose source or scratch files could not be read, is no
// written result: recordNoFile tells it, and the source's next image is
// tried (once a read failed, the drivers read the source no more and tell
// each image left through recordNoFile). Nothing is written or recorded once
// the user has asked to stop. Either way the rebuilt scratch file is
// dropped. False when the source's work ends: a skip answer or the stop.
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
