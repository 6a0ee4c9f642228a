// The front end's dialogs that the main window opens: the version dialog, the screen-mode
// failure dialog and the screenshot posting dialog (the settings dialog is in
// dialogs/config_dialog.h, the support mail in crash_notice.h). The posting dialog comes later.
#pragma once

#include "platform/win_types.h"

// Back-buffer and depth formats of the presentation parameters from the settings.
void ApplyDisplayFormatSettings();
// The version dialog (resource 105) with the program's version text.
void ShowVersionDialog(HWND owner);
// Resource 256: `fullscreen` picks the full-screen text; returns 7 when the player
// chooses to end the game.
int ShowScreenModeFailureDialog(HWND owner, bool fullscreen);
// Resource 251: posts the screenshot at the path to the game server.
void ShowScreenshotPostDialog(HWND owner, const char* path);
// (SendSupportMail is in crash_notice.h.)
