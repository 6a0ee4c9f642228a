// The update check at start-up and from the start-up dialog's network page: asks the update
// server whether a newer build exists and, when the player agrees, downloads its files into a
// private folder. Nothing downloaded is ever run: the player is told where the files are and
// installs them. The server's address is the setting "UpdateServer" (an https address ending
// in "/"); no address is built in: without the setting nothing is sent. "UpdateServerCA" may
// name a PEM file of certificates trusted for it in place of the system's. The list the server
// sends is signed (update_manifest.h) and offers only a build newer than the running one.
#pragma once

#include <string>

#include "platform/win_types.h"

// True when the run must end because an update was downloaded for the player to install
// (the start-up then ends the run; the files stay until the next check deletes them). False
// when there is no update, the check failed, the player declined, or the download failed or
// was cancelled.
bool CheckForUpdate(HWND parent);
// Deletes every file (not sub-folders) of the download folder.
void DeleteDownloads();
// The download folder: "Vostrel/" in the user's private temporary folder (native path; empty
// when there is none).
std::string UpdateDownloadFolder();
