// Fuzz target: the input as a user's file, through the repair of one file
// exactly as the repair pass runs it, then what must hold after any file.

#include "devsupport/RepairRun.h"
#include "state/GlobalState.h"
#include "devsupport/FilesBelow.h"
#include "devsupport/OwnTempFolder.h"
#include "engine/RunState.h"
#include "engine/RepairSteps.h"
#include "engine/StagingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

namespace {

using devsupport::filesBelow;

QString sourceFolder() { return devsupport::ownTempFolder() + "/source/"; }
QString workFolder() { return devsupport::ownTempFolder() + "/work/"; }

// Qt's reader decodes the whole file, at an eighth of its size where the
// format allows it: the same check at a fraction of the memory.
bool decodes(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.width() >= 64 && size.height() >= 64)
        reader.setScaledSize(size / 8);
    return !reader.read().isNull();
}

[[noreturn]] void broken(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "repair_file_fuzzer: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Fuzzing processes run side by side: each keeps to its own folder.
    if (devsupport::ownTempFolder().isEmpty())
        broken("cannot make its own temporary folder");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Damaged inputs make the image reader warn on every run; the warnings
    // would cost more than the repair itself.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QGuiApplication app(*argc, *argv);
    QDir().mkpath(sourceFolder());
    QDir().mkpath(workFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString source = sourceFolder() + "photo.jpg";
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            broken("cannot write the source");
    }

    runstate::reset(runstate::Pass::Running);
    const devsupport::RepairOutcome outcome = devsupport::repairOne(source, workFolder());

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != input)
        broken("source changed");
    const GlobalState& g = globalState;
    if (g.segmentHead != nullptr || g.badMarkerHead != nullptr || g.streamSegmentHead != nullptr
        || g.resultHead != nullptr || g.currentFile != nullptr)
        broken("engine lists or file left behind");
    const QStringList leftovers = filesBelow(repairsteps::scratchFolder());
    if (!leftovers.isEmpty())
        broken("scratch folder not empty:", leftovers.join(", "));
    if (outcome.repaired() && !outcome.invalid && !QFile::exists(workFolder() + "photo.jpg"))
        broken("told repaired without its main image");
    for (const QString& output : filesBelow(workFolder())) {
        if (staging::isStagingName(QFileInfo(output).fileName()))
            broken("staging file left:", output);
        if (!decodes(output))
            broken("output does not decode:", output);
    }
    QDir(workFolder()).removeRecursively();
    QDir().mkpath(workFolder());
    return 0;
}
