#pragma once

// The user's request to stop the running pass, as the engine's stop points
// see it.

#include "platform/Seam.h"

namespace stoprequest {

// Whether the stop has been asked for. The scans and the steps that keep an
// image ask here, so a test can make the stop arrive at any one of them.
extern platform::Seam<bool()> seen;

} // namespace stoprequest
