// The front end's dialogs that the main window opens: the version dialog and the screen-mode
// failure dialog (the settings dialog is in dialogs/config_dialog.h, the support mail in
// crash_notice.h, the screenshot posting dialog in online/screenshot_post_dialog.h).
#pragma once

#include <string>

#include "platform/win_types.h"

// Back-buffer and depth formats of the presentation parameters from the settings.
void ApplyDisplayFormatSettings();
// The version dialog (resource 105, "バージョン情報"): the program's icon, its version text and
// the nickname the player is logged in under when the login gave one, and an OK button. OK,
// Escape and the close box end it with 0; -1 when nobody could be shown it (no display).
constexpr int kVersionText = 1000;
constexpr int kVersionIcon = 1001;
int ShowVersionDialog(HWND owner);
std::string VersionDialogText();
// Resource 256, after a failed switch of the screen mode (`fullscreen`: the switch to full
// screen failed, which adds the hint about the resolutions full screen can show): 1 resume
// without switching, 7 end the game (the caller ends it), 2 Escape.
int ShowScreenModeFailureDialog(HWND owner, bool fullscreen);
// (SendSupportMail is in crash_notice.h.)
