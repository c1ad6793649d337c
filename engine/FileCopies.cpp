// Copies the rebuilt temporary file into an output, whole or cut to
// copyLength.

#include "engine/SaveFile.h"

#include "engine/ByteCopy.h"
#include "engine/StreamSize.h"
#include "state/GlobalState.h"

// Both copies move a rebuilt image from its scratch file into its output file,
// written from offset 0; out stays open for the caller. A rebuilt file that
// cannot be opened copies nothing: the length check after the copy sees it.

platform::IoOutcome SaveFile::CopyFileTo(FILE* out)
{
    bytecopy::InputFile rebuilt(globalState.rebuiltTempPath);
    // Nothing written from a rebuilt image that cannot be opened is a
    // failure, never an empty output kept as the repaired image.
    if (!rebuilt)
        return platform::IoOutcome::failedNow();
    return bytecopy::copyRange(rebuilt.get(), 0, out, 0, streamsize::ofInput(rebuilt.get()).value_or(0));
}

// Copies only the first copyLength bytes: a longer rebuilt file is cut, a
// shorter one is copied whole.
platform::IoOutcome SaveFile::CopyRangeTo(FILE* out)
{
    bytecopy::InputFile rebuilt(globalState.rebuiltTempPath);
    if (!rebuilt)
        return platform::IoOutcome::failedNow();
    return bytecopy::copyRange(rebuilt.get(), 0, out, 0, globalState.copyLength);
}
