// The download of an update: the progress dialog (resource 249) and its worker thread. The
// worker owns its client, the file it writes and the digest it computes; it talks to the
// dialog only through a small shared record (progress, result, a failure to tell) that the
// dialog reads on its timer, and it ends when the dialog's cancel flag is set. The dialog
// never goes before the worker has been joined.
#pragma once

#include <string>
#include <vector>

#include "frontend/online/update_manifest.h"
#include "platform/net/https_client.h"
#include "platform/win_types.h"

constexpr int kDownloadText = 1098;
constexpr int kDownloadProgress = 1099;

struct DownloadJob {
  std::vector<UpdateFile> files;
  std::string folder;            // native, private, ending in '/'
  platform::HttpsPolicy policy;  // the update server only
};

// Opens the dialog with that window title (CP932) and downloads the files in order into the
// folder: each file's size is asked first (a missing Content-Length or an update larger than
// kMaxUpdateBytes ends the download), every byte is counted against that size and the file
// is checked against its SHA-256. Returns 1 when every file arrived whole, 3 when the
// download failed (the player was told) or was cancelled (the downloads are deleted), 0 when
// the dialog was closed otherwise.
int RunDownloadDialog(HWND owner, const std::string& title, DownloadJob job);

// The dialog's text: "<name> をダウンロードしています(<done>/<size>)\n<p/10>.<p%10>% 完了しました。" (CP932).
std::string DownloadProgressText(const std::string& name, long long done, long long size, int permille);
