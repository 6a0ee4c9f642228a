// The pointer services menus share with the cursor: the pointer mode (0 moved by the mouse,
// 1 system pointer moved by keys, 2 software cursor moved by keys) and the hint position at
// which the software cursor is drawn instead of at the pointer (x = -1: none).
#pragma once

#include "platform/win_types.h"

extern int g_pointerMode;
extern POINT g_pointerHint;
