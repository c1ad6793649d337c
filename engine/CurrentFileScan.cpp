// One open file scanned as the engine's current file.

#include "engine/CurrentFileScan.h"

#include "engine/StreamSize.h"
#include "engine/jpg_repair.h"
#include "state/GlobalState.h"

namespace currentfile {

int64_t scan(jpg_repair& scanner, FILE* file, const QString& path, Scan scan)
{
    GlobalState& g = globalState;
    g.currentFile = file;
    const int64_t size = streamsize::ofInput(file).value_or(0);
    g.fileSize = size;
    (scanner.*scan)(file, path, 0);
    if (g.currentFile != nullptr)
        fclose(g.currentFile);
    g.currentFile = nullptr;
    return size;
}

} // namespace currentfile
