// The steps both repair drivers take for every image: rebuild into a
// scratch file, check that it decodes, move it into the work folder, record a
// result.

#include "engine/RepairSteps.h"

#include "engine/ByteCopy.h"
#include "engine/DecodeCheck.h"
#include "state/GlobalState.h"
#include "engine/SaveFile.h"
#include "engine/ScratchFiles.h"
#include "platform/TempFolder.h"
#include "engine/TempFolderWiper.h"
#include "engine/jpg_repair.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace repairsteps {

QString scratchFolderName()
{
    return QStringLiteral("Corvane");
}

QString scratchFolder()
{
    return platform::systemTempFolder() + QLatin1Char('/') + scratchFolderName();
}

void makeScratchFolder()
{
    QDir().mkdir(scratchFolder());
}

bool isInScratchFolder(const QString& path)
{
    // Small scratch files never reach the disk, so the folder is often not
    // there at all, and nothing can be inside it.
    const QString folder = QFileInfo(scratchFolder()).canonicalFilePath();
    return !folder.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(folder + QLatin1Char('/'));
}

namespace {

// A scratch file's path keeps its doubled separators; the system reads them
// as single ones.
QString scratchFilePath(const QString& name)
{
    return platform::systemTempFolder() + QStringLiteral("//") + scratchFolderName() + QStringLiteral("//") + name;
}

} // namespace

QString extractionPath()
{
    return scratchFilePath(QStringLiteral("temp.jpg"));
}

QString rebuiltThumbnailPath(const QString& thumbnailName)
{
    return scratchFilePath(thumbnailName);
}

FILE* createFile(const QString& path)
{
    const QByteArray name = path.toUtf8();
    ::remove(name.constData());
    return fopen(name.constData(), "wb+x");
}

bool skipAnswerStands()
{
    return globalState.skipFile != 0 || globalState.skipAllFiles != 0;
}

void rebuildInto(const QString& path, const std::function<void(FILE*)>& write)
{
    FILE* out = scratchfiles::rewrite(path);
    if (out == nullptr)
        return;
    if (globalState.skipFile == 0)
        write(out);
    fclose(out);
}

void rescanExtraction(jpg_repair& scanner, Scan scan)
{
    GlobalState& g = globalState;
    FILE* file = bytecopy::openForReading(g.tempFilePath);
    if (file == nullptr)
        return;
    g.currentFile = file;
    g.fileSize = jpg_repair::FileSize(file);
    g.copyLength = g.fileSize;
    (scanner.*scan)(file, g.tempFilePath, 0);
    if (g.currentFile != nullptr)
        fclose(g.currentFile);
    g.currentFile = nullptr;
}

namespace {

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return stat(a.toUtf8().constData(), &sa) == 0 && stat(b.toUtf8().constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int64_t fileSizeOf(const QString& path)
{
    const int64_t scratchSize = scratchfiles::sizeOf(path);
    if (scratchSize >= 0)
        return scratchSize;
    struct stat st {};
    return stat(path.toUtf8().constData(), &st) == 0 ? int64_t(st.st_size) : 0;
}

} // namespace

bool writeOutput(SaveFile& save, const QString& finalPath, Copy copy)
{
    GlobalState& g = globalState;
    // One short fixed name beside the output: the final name may already be
    // as long as a file name can be. Never a result name, so never copied on.
    const QString staging = QFileInfo(finalPath).path() + QStringLiteral("/~staging.part");
    if (sameFile(finalPath, g.sourcePath))
        return false;
    const QByteArray stagingName = staging.toUtf8();
    // Usually nothing stands under the staging name; whatever does (a
    // staging file left behind, a link) is looked at, then replaced.
    FILE* out = fopen(stagingName.constData(), "wbx");
    if (out == nullptr && errno == EEXIST) {
        if (sameFile(staging, g.sourcePath))
            return false;
        out = createFile(staging);
    }
    if (out == nullptr)
        return false;
    if (g.skipFile != 0) {
        fclose(out);
        ::remove(stagingName.constData());
        return false;
    }

    const int64_t rebuiltSize = fileSizeOf(g.rebuiltTempPath);
    int64_t expected = rebuiltSize;
    if (copy == Copy::Whole) {
        save.CopyFileTo(out);
    } else {
        save.CopyRangeTo(out);
        expected = qBound<int64_t>(0, g.copyLength, rebuiltSize);
    }
    // The file is new and written from its start: its length is the
    // position the stream has reached.
    bool written = fflush(out) == 0 && ferror(out) == 0 && ftello(out) == off_t(expected);
    written = fclose(out) == 0 && written;
    if (written)
        written = ::rename(stagingName.constData(), finalPath.toUtf8().constData()) == 0;
    if (!written)
        ::remove(stagingName.constData());
    return written;
}

void recordResult(SaveFile& save, const QString& outputPath, const QString& displayName)
{
    GlobalState& g = globalState;
    const int row = ++g.resultCount;
    ++save.resultIndex;
    save.AppendResult(g.resultHead, g.resultTail, outputPath, displayName, row, uint16_t(save.resultIndex),
                      uint16_t(save.namesBuilt), save.status, uint16_t(save.fromEmbeddedStream));
}

bool validateAndWrite(SaveFile& save, const QString& finalPath, const QString& failedOutputPath,
                      const QString& displayName, Copy copy)
{
    // Written or refused, the rebuilt image is not read again.
    struct DiscardRebuilt {
        ~DiscardRebuilt() { scratchfiles::discard(globalState.rebuiltTempPath); }
    } discardRebuilt;
    if (decodecheck::decodes(globalState.rebuiltTempPath)) {
        if (writeOutput(save, finalPath, copy))
            recordResult(save, finalPath, displayName);
        return true;
    }
    if (skipAnswerStands())
        return false;
    save.status = save.codeMarkerMissing;
    recordResult(save, failedOutputPath, displayName);
    return true;
}

DriverEnd::~DriverEnd()
{
    scratchfiles::discardAll();
    TempFolderWiper().wipeTempFolder(scratchFolderName());
    globalState.thumbnailTempState = 0;
}

} // namespace repairsteps
