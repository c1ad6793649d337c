#include "jpg_repair.h"

#include "EngineLists.h"
#include "GlobalState.h"
#include "RepairSteps.h"
#include "SaveFile.h"

#include <QDebug>

#include <sys/stat.h>

namespace {

// The source as a readable file, or null. A folder is no source. A file inside
// the scratch folder is refused too: the drivers wipe that folder at their
// end, and a source must never be touched.
FILE* openSource(const QString& path)
{
    if (repairsteps::isInScratchFolder(path))
        return nullptr;
    FILE* file = fopen(path.toUtf8().constData(), "rb");
    struct stat st {};
    if (file != nullptr && (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode))) {
        fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace

void jpg_repair::RepairFile(const QString& /*path: the caller passes sourcePath, which is what is opened*/)
{
    GlobalState& g = globalState;
    enginelist::free(g.segmentHead, g.segmentCursor);
    enginelist::free(g.badMarkerHead, g.badMarkerCursor);
    g.appendedImageFound = 0;

    g.currentFile = openSource(g.sourcePath);
    if (g.currentFile == nullptr) {
        qDebug() << "error";
    } else {
        g.fileSize = FileSize(g.currentFile);
        ScanSourceFile(g.currentFile, g.sourcePath, 0);
        if (g.currentFile != nullptr)
            fclose(g.currentFile);
        g.currentFile = nullptr;

        SaveFile save;
        save.SaveRepaired();
    }

    ResetState();
    g.embeddedJpegFound = 0;
    g.thumbnailPass = 0;
    g.sourceName.clear();
    g.sourcePath.clear();
    g.outputPath.clear();
    g.thumbPath1.clear();
    g.thumbName1.clear();
    g.tempFilePath.clear();
}
