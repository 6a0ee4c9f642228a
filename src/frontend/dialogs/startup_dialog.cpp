#include "frontend/dialogs/startup_dialog.h"

#include "core/files/archives.h"
#include "core/files/resource_path.h"
#include "core/icon_resources.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/dialogs/display_network_page.h"
#include "frontend/dialogs/key_customisation.h"
#include "frontend/display_settings.h"
#include "frontend/online/login.h"
#include "frontend/online/news_page.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {

constexpr int kNewsTab = 0;
constexpr int kDisplayNetworkTab = 1;

// Set by the network page when an update is being installed: the dialog ends with 2.
bool g_updateInstalling = false;

// The start button: the resolution warning, then the login.
bool StartPressed(platform::TabbedDialogSession& session) {
  if (ShownModes().empty()) {
    if (session.Tab() != kDisplayNetworkTab) session.SelectTab(kDisplayNetworkTab);
    const int answer = MessageBoxA(
        session.Window(),
        Sjis("対応している解像度がないので、このままでは動作しないと思われます。\r\n"
             "「フルスクリーンで起動する」「フルカラーで表示」等を変更してみてください。\r\n\r\n"
             "このままゲームを起動しますか？"),
        "", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
  }
  // A password typed on the network page and not tested yet logs in now.
  std::string password;
  if (session.Tab() == kDisplayNetworkTab && session.Page())
    password = session.Page()->Controls().Text(kPasswordEdit);
  if (!LoginBeforeStart(true, std::move(password), session.Window())) return false;
  LogPrint("StartupDialog: the game starts");
  return true;
}

// Nobody can answer: the start goes on as the start button would, without questions.
bool StartUnattended() {
  WaitForArchives();
  LoadDisplaySettings();
  LoginBeforeStart(false);
  return true;
}

}  // namespace

std::unique_ptr<platform::DialogPageProc> CreateStartupPage(int tab) {
  switch (tab) {
    case kNewsTab: return std::make_unique<NewsPageProc>();
    case kDisplayNetworkTab:
      return std::make_unique<DisplayNetworkPageProc>([] { g_updateInstalling = true; });
    default: return nullptr;
  }
}

bool LoginBeforeStart(bool ask, std::string password, HWND owner) {
  if (!LoginRunning() && !MayAskGameServer()) return true;
  bool attempted = false;
  if (LoginAtStart(std::move(password), &attempted)) return true;
  // Only a server that answered can have refused the name and password.
  const bool refused = LastLoginReachedServer();
  if (attempted) LogPrint(refused ? "login: the server refused the login" : "login: the server could not be reached");
  if (ask && attempted &&
      MessageBoxA(owner,
                  refused ? Sjis("ログインに失敗しました。\nユーザー名とパスワードをご確認ください。\n"
                                 "このままゲームを起動しますか？")
                          : Sjis("サーバーとの接続に失敗しました。\nネットワーク接続に異常がなければ\n"
                                 "しばらく間を空けてから試してみてください。\nこのままゲームを起動しますか？"),
                  Sjis("エラー"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return false;
  LogPrint("login: the game starts without a login");
  return true;
}

void StartKeyCustomisation() { StartKeyCustomisationProgram(0); }

bool RunStartupDialog(bool interactive, bool (*archivesReady)()) {
  if (!archivesReady) archivesReady = ArchivesReady;
  if (!interactive) return StartUnattended();
  g_updateInstalling = false;
  // The mode lists are built before the display page first opens: the start button needs them.
  LoadDisplaySettings();
  platform::TabbedDialog dialog;
  dialog.caption = GetProductDescription();
  dialog.icon = LoadIconResource(kApplicationIconResource);
  dialog.tabs = {Sjis("お知らせ"), Sjis("環境設定")};
  dialog.close_label = Sjis("データを読み込んでいます...");
  dialog.close_enabled = false;
  dialog.start_tab = kNewsTab;
  dialog.make_page = CreateStartupPage;
  dialog.on_close = StartPressed;
  // The pages' balloons follow the player's settings, as the settings dialog's do.
  dialog.tooltips_shown = [] { return g_Settings.BalloonEnable != 0; };
  dialog.tooltip_delay_ms = [] { return static_cast<int>(g_Settings.BalloonTime); };
  dialog.on_tick = [archivesReady](platform::TabbedDialogSession& session) {
    PollKeyCustomisationProgram();
    if (g_updateInstalling) {
      session.Close(2);
      return;
    }
    if (!session.CloseEnabled() && archivesReady()) {
      session.SetCloseButton(Sjis("ゲームを開始します"), true);
      LogPrint("StartupDialog: the game can start");
    }
  };
  LogPrint("StartupDialog: shown");
  const int result = platform::ShowTabbedDialog(dialog);
  if (result == -1) return StartUnattended();  // the desktop's dialogs cannot be shown
  if (result != 1) LogPrint("StartupDialog: cancelled");
  return result == 1;
}
