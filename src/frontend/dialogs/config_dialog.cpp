/*
 * Builds the settings dialog from one table of captions and page commands, shows it, and holds the
 * helpers its pages share. A command is looked up in the table to find the starting tab, and a tab
 * index is turned back through the same table into a new page object. The tab callback records the
 * index in a variable that lives between openings, and the next opening falls back on it when its
 * command has no tab.
 */
#include "frontend/dialogs/config_dialog.h"

#include <array>

#include "core/frame_tick.h"
#include "core/icon_resources.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "frontend/dialogs/message_page.h"
#include "frontend/dialogs/options_page.h"
#include "frontend/dialogs/system_info_page.h"
#include "frontend/dialogs/voice_page.h"
#include "frontend/dialogs/volume_page.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tabbed_dialog.h"

namespace {

struct Tab {
  const char* text;  // UTF-8
  int command;
};

// The fixed tab order of the frame.
constexpr std::array<Tab, 5> kTabs{{
    {"サウンド", kConfigSound},
    {"メッセージ", kConfigMessage},
    {"ボイス", kConfigVoice},
    {"その他", kConfigOptions},
    {"動作環境", kConfigSystemInfo},
}};

int g_lastTab = 0;

// Maps a page command to its place in kTabs: kConfigVoice gives 2. A command outside the table
// gives the remembered tab, which is 0 at first.
int StartTab(int command) {
  for (std::size_t i = 0; i < kTabs.size(); ++i)
    if (kTabs[i].command == command) return static_cast<int>(i);
  return g_lastTab;
}

}  // namespace

int LastConfigTab() { return g_lastTab; }
// ShowConfigDialog may index kTabs with this value, so it must lie between 0 and 4.
void SetLastConfigTab(int tab) { g_lastTab = tab; }

void EnableDialogBox(bool enable) {
  if (enable)
    EnterDialogMode();
  else
    LeaveDialogMode();
}

std::unique_ptr<platform::DialogPageProc> CreateConfigPage(int page) {
  switch (page) {
    case kConfigSound: return std::make_unique<VolumePageProc>();
    case kConfigMessage: return std::make_unique<MessagePageProc>();
    case kConfigOptions: return std::make_unique<OptionsPageProc>();
    case kConfigVoice: return std::make_unique<VoicePageProc>();
    case kConfigSystemInfo: return std::make_unique<SystemInfoPageProc>();
    default: return nullptr;
  }
}

void ShowConfigDialog(int startPage) {
  platform::TabbedDialog dialog;
  dialog.caption = Sjis("環境設定");
  dialog.icon = LoadIconResource(kApplicationIconResource);
  for (const Tab& tab : kTabs) dialog.tabs.push_back(Sjis(tab.text));
  dialog.close_label = Sjis("閉じる");
  dialog.start_tab = StartTab(startPage);
  dialog.make_page = [](int tab) { return CreateConfigPage(kTabs[tab].command); };
  dialog.on_tab = [](int tab) { g_lastTab = tab; };
  dialog.tooltips_shown = [] { return g_Settings.BalloonEnable != 0; };
  dialog.tooltip_delay_ms = [] { return static_cast<int>(g_Settings.BalloonTime); };
  LogPrint("ShowConfigDialog: page %d", kTabs[dialog.start_tab].command);
  EnableDialogBox(true);
  platform::ShowTabbedDialog(dialog);
  EnableDialogBox(false);
}

void AttachToolTip(platform::DialogPage& page, int id, const char* cp932Text) {
  // The first text given to a control wins, so running a table again changes nothing.
  if (!page.Has(id) || !page.ToolTip(id).empty()) return;
  page.SetToolTip(id, cp932Text ? cp932Text : "");
}

void AttachToolTips(platform::DialogPage& page, std::span<const ToolTipEntry> table) {
  for (const ToolTipEntry& entry : table) AttachToolTip(page, entry.id, Sjis(entry.text));
  // Comes after the table, so a page can give control 2 a text of its own.
  AttachToolTip(page, 2, Sjis("ウィンドウを閉じてゲームに戻ります。"));
}

bool ConfirmPageReset(const platform::DialogPage& page) {
  EnableDialogBox(true);
  const int answer = MessageBoxA(page.Window(), Sjis("このページの設定を全て初期設定に戻しますか？"), Sjis("確認"),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EnableDialogBox(false);
  // An answer other than Yes leaves the page as it is.
  return answer == IDYES;
}
