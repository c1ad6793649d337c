// The result list the repair drivers fill (worker thread): one record per
// image written or attempted, and its display name in the result names.

#include "engine/SaveFile.h"

#include "state/EngineLists.h"
#include "state/GlobalState.h"

void SaveFile::AppendResult(RepairResult*& head, RepairResult*& tail, const QString& outputPath,
                            const QString& displayName, int rowNumber, uint16_t indexInFile, uint16_t namesBuilt,
                            uint16_t status, uint16_t fromEmbeddedStream)
{
    firstResult = nullptr;
    newResult = nullptr;
    prevResult = nullptr;

    auto* record = new RepairResult;
    record->outputPath = outputPath;
    record->displayName = displayName;
    record->rowNumber = rowNumber;
    record->indexInFile = indexInFile;
    record->namesBuilt = namesBuilt;
    record->status = status;
    record->fromEmbeddedStream = fromEmbeddedStream;

    globalState.resultNames.append(displayName);

    // A tail with a successor: never link into the middle.
    if (!enginelist::appendNoting(head, tail, record, firstResult, newResult, prevResult))
        delete record;
}
