// Whether the user has asked the running pass to stop.

#include "engine/StopRequest.h"

#include "state/GlobalState.h"

namespace stoprequest {

platform::Seam<bool()> seen([] { return globalState.stopRequested.load(std::memory_order_relaxed) != 0; });

} // namespace stoprequest
