/*
 * Starts the shared pointer state in mouse mode with no hint.
 */
#include "core/pointer_hint.h"

int g_pointerMode = 0;
POINT g_pointerHint{-1, -1};
