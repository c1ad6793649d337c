#include "engine/state/GlobalState.h"

GlobalState globalState;
