// The one run-state record of the process.

#include "engine/state/GlobalState.h"

GlobalState globalState;
