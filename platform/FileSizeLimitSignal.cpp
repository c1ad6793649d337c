// Makes a write past the process's file size limit fail as a full disk does.

#include "platform/FileSizeLimitSignal.h"

#include <csignal>

namespace platform {

void failWritesPastFileSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
