/*
 * The single program-wide GlobalState instance that the engine's steps read and write.
 */
#include "GlobalState.h"

GlobalState globalState;
