/*
 * Drives an update from the question to the server up to the finished download. CheckForUpdate
 * clears old downloads, fetches the signed list, lets ReadUpdateManifest and NewerThanRunning
 * judge it, asks the player, and hands the files to RunDownloadDialog. Each step that fails or is
 * declined returns false, and the caller carries on as without an update.
 */
#include "frontend/online/update_check.h"

#include <cstdio>
#include <optional>

#include "core/log.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/online/game_server.h"
#include "frontend/online/http_client.h"
#include "frontend/online/update_download.h"
#include "frontend/online/update_manifest.h"
#include "platform/dialogs/message_box.h"
#include "platform/files/base_folders.h"
#include "platform/files/disk_path.h"
#include "platform/files/private_files.h"
#include "platform/text_encoding.h"

namespace {

void Tell(HWND parent, const std::string& text) {
  MessageBoxA(parent, text.c_str(), Sjis("お知らせ"), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

std::string UpdateDownloadFolder() {
  const std::optional<std::string> temp = platform::EngineToNative(platform::GetTempFolder());
  if (!temp || temp->empty()) return {};  // nowhere private: no download
  // A temporary folder "/tmp/u" gives "/tmp/u/", then kProductName and a closing '/', so file
  // names can be appended directly.
  std::string folder = *temp;
  if (folder.back() != '/') folder += '/';
  return folder + kProductName + "/";
}

void DeleteDownloads() { platform::DeleteFilesIn(UpdateDownloadFolder()); }

bool CheckForUpdate(HWND parent) {
  // Comes before the settings are read, so the files of an earlier download go even when no server
  // is set.
  DeleteDownloads();
  const GameServer server = ReadServerSettings("UpdateServer", "UpdateServerCA", "");
  if (server.base.empty()) {
    LogPrint("update: no update server is set (\"UpdateServer\"); nothing is asked");
    return false;
  }
  if (server.host.empty()) {
    LogPrint("update: the update server \"%s\" is not an https address", server.base.c_str());
    return false;
  }
  std::optional<UpdateManifest> manifest;
  {
    // The client lives only in this block, so it is gone before the player is asked anything; the
    // manifest is declared outside to survive it.
    HttpClient client(GameServerPolicy(server, kUpdateReplyMax));
    if (!client.Get(server.base + "?" + BuildServerQuery())) {
      LogPrint("Connect failed(%ld) : %s", client.Status(), server.base.c_str());
      return false;
    }
    manifest = ReadUpdateManifest(client.Reply(), UpdatePublicKey());
  }
  // A refused list, an answer without an update and a build that is not newer end here without a
  // message box.
  if (!manifest || !NewerThanRunning(*manifest, GetModuleVersionInfo())) return false;

  const std::string title = UpdateTitle(*manifest);
  const std::string question = title + Sjis(" が見つかりました。\nアップデートを行いますか？");
  if (MessageBoxA(parent, question.c_str(), Sjis("確認"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    Tell(parent, Sjis("環境設定でアップデートのチェックを行わないようにすることが出来ます。"));
    return false;
  }
  const std::string folder = UpdateDownloadFolder();
  if (!platform::MakePrivateFolder(folder)) {
    LogPrint("update: cannot make the private folder \"%s\"", folder.c_str());
    MessageBoxA(parent, (platform::Utf8ToCp932(folder) + Sjis(" の作成に失敗しました。\nアップデートを中断します。")).c_str(),
                Sjis("エラー"), MB_OK | MB_ICONERROR);
    return false;
  }
  // Built from the same server settings as the list request, but with the reply cap raised from
  // kUpdateReplyMax to the size allowed for an update.
  platform::HttpsPolicy policy = GameServerPolicy(server, static_cast<std::size_t>(kMaxUpdateBytes));
  policy.timeoutMs = 0;  // a large file takes its time; the player can cancel
  const int result = RunDownloadDialog(parent, title + Sjis(" をダウンロードしています..."),
                                       DownloadJob{manifest->files, folder, policy});
  // Says nothing itself: the download dialog has already told of a failure, and a cancel was the
  // player's own choice.
  if (result != 1) return false;
  // Nothing downloaded is run: the player installs the update, then starts the game again.
  LogPrint("update: %s is in \"%s\"", title.c_str(), folder.c_str());
  // The folder is UTF-8 and the message box takes CP932, hence the conversion. ReadUpdateManifest
  // has made sure that exec is one of the downloaded files.
  Tell(parent, title + Sjis(" をダウンロードしました。\n") + platform::Utf8ToCp932(folder + manifest->exec) +
                   Sjis("\nゲームを終了します。インストールしてからゲームを起動してください。"));
  return true;
}
