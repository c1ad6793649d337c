// The repair of one source file end to end: open it, scan it, hand it to
// the save entry, then end the source.

#include "engine/jpg_repair.h"

#include "engine/CurrentFileScan.h"
#include "state/GlobalState.h"
#include "engine/ReadFailure.h"
#include "engine/RepairSteps.h"
#include "engine/SaveFile.h"
#include "engine/SourceSteps.h"

#include "platform/RegularFile.h"
#include "platform/TempFolder.h"

#include <QFileInfo>

#include <cerrno>

namespace {

// The source as a readable file, or null. Only a regular file is a source
// (platform::openRegularFile). A file inside the scratch folder is refused
// too: the drivers wipe that folder at their end, and a source must never be
// touched.
FILE* openSource(const QString& path)
{
    if (repairsteps::isInScratchFolder(path)) {
        readfailure::note(EPERM);
        return nullptr;
    }
    const platform::OpenedStream opened = platform::openRegularFile(path);
    if (opened.file == nullptr)
        readfailure::note(opened.io.error);
    return opened.file;
}

} // namespace

void jpg_repair::RepairFile(const QString& /*path: the caller passes sourcePath, which is what is opened*/)
{
    GlobalState& g = globalState;
    sourcesteps::beginSource();

    // Without a private temporary folder there is nowhere safe for the
    // scratch files: the source is not worked on, and the user is told why.
    if (platform::systemTempFolder().isEmpty()) {
        g.writeFailures.append({QFileInfo(g.sourcePath).fileName(), platform::temporaryFolderMade(),
                                WriteFailure::Of::Write, platform::IoOutcome::ok()});
    } else if (FILE* source = openSource(g.sourcePath); source == nullptr) {
        repairsteps::recordUnreadSource();
    } else {
        currentfile::scan(*this, source, g.sourcePath, &jpg_repair::ScanSourceFile);

        // A scan that a failed read cut short lists only part of the
        // source: nothing is rebuilt from it.
        if (!readfailure::seen()) {
            SaveFile save;
            save.SaveRepaired();
        } else {
            repairsteps::recordUnreadSource();
        }
    }

    sourcesteps::endSource();
}
