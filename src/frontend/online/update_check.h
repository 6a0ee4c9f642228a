// The update check at start-up and from the start-up dialog's network page: asks the update
// server whether a newer build exists and, when the player agrees, downloads its files.
#pragma once

#include "platform/win_types.h"

// True when the run must end because an update is being installed.
bool CheckForUpdate(HWND parent);
// Deletes every file (not sub-folders) of the download folder.
void DeleteDownloads();
