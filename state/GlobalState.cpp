// The one run-state record of the process.

#include "state/GlobalState.h"

GlobalState globalState;
