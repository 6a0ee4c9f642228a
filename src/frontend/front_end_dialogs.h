// The front end's dialogs that the main window opens: the settings dialog with a start
// page, the version dialog, the screen-mode failure dialog and the screenshot posting dialog
// (the support mail is in crash_notice.h). The settings and posting dialogs come later.
#pragma once

#include "platform/win_types.h"

// Settings dialog (resource 163) opened on the page of command 41011-41015.
void ShowConfigDialog(int command);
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
