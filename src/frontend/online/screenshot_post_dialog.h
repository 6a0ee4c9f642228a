// The screenshot posting dialog (resource 251): shows the game server's posting rules, takes
// a title and the spoiler flag, and uploads the screenshot the game has just saved. The file
// is sent under a fixed name ("screenshot" and its extension), never under its local path.
#pragma once

#include <string>

#include "platform/win_types.h"

constexpr int kPostText = 1100;
constexpr int kPostTitleLabel = 1101;
constexpr int kPostTitle = 1102;
constexpr int kPostSpoiler = 1103;
constexpr int kPostTitleLimit = 140;

// Posts the screenshot at the (engine) path; -1 when the player cancelled or the server
// refused or could not be reached before anything was sent, 0 after an upload was tried.
// The outcome is told in a message box after the dialog has gone.
int ShowScreenshotPostDialog(HWND owner, const char* path);

// The name the file part is sent under: "screenshot" with the path's extension when that is
// made of letters and digits only ("screenshot.png"), else "screenshot".
std::string PostedFileName(const std::string& path);
