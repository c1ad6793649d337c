// Notes the first failed read of a source in the run-state record.

#include "engine/ReadFailure.h"

#include "state/GlobalState.h"

#include <cerrno>

namespace readfailure {

void note(int error)
{
    GlobalState& g = globalState;
    if (g.sourceRead.succeeded())
        g.sourceRead = platform::IoOutcome::failed(error);
}

bool check(FILE* file)
{
    if (file == nullptr || ferror(file) == 0)
        return false;
    note(errno);
    return true;
}

bool seen()
{
    return !globalState.sourceRead.succeeded();
}

} // namespace readfailure
