// The program's icon resources: 237 (the disguise's plain window icon) and 243 (the
// notepad's). They are drawn from small pixel maps once and kept.
#pragma once

#include "platform/video/window_icon.h"

constexpr int kDisguiseIconResource = 237;
constexpr int kNotepadIconResource = 243;

// Null for an unknown id.
HICON LoadIconResource(int id);
