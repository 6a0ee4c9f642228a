// The program's icon resources: 197 (the program's own, which its dialogs show), 237 (the disguise's plain window icon) and 243 (the
// notepad's). They are drawn from small pixel maps once and kept.
#pragma once

#include "platform/video/window_icon.h"

constexpr int kApplicationIconResource = 197;
constexpr int kDisguiseIconResource = 237;
constexpr int kNotepadIconResource = 243;

// Null for an unknown id.
HICON LoadIconResource(int id);
