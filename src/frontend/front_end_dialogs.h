// The front end's dialogs that the main window opens: the version dialog, the screen-mode
// failure dialog and the screenshot posting dialog (the settings dialog is in
// dialogs/config_dialog.h, the support mail in crash_notice.h). The posting dialog comes later.
#pragma once

#include "platform/win_types.h"

// Back-buffer and depth formats of the presentation parameters from the settings.
void ApplyDisplayFormatSettings();
// The version dialog (resource 105) with the program's version text.
void ShowVersionDialog(HWND owner);
// Resource 256, after a failed switch of the screen mode (`fullscreen`: the switch to full
// screen failed, which adds the hint about the resolutions full screen can show): 1 resume
// without switching, 7 end the game (the caller ends it), 2 Escape.
int ShowScreenModeFailureDialog(HWND owner, bool fullscreen);
// Resource 251: posts the screenshot at the path to the game server.
void ShowScreenshotPostDialog(HWND owner, const char* path);
// (SendSupportMail is in crash_notice.h.)
