// The settings dialog ("環境設定"): five tabbed pages over the running game, the bracket
// that holds the game still while any modal dialog is up, and what every page shares —
// tooltips, the reset confirmation and saving on close. Pages read the program-wide
// settings when they open, act on the game while they are changed where that makes sense,
// and write every setting when they close (a value still at its default is not stored);
// there is no Cancel.
#pragma once

#include <memory>
#include <span>

#include "platform/dialogs/dialog_page.h"

// A page is named by the main window's command that opens it.
enum ConfigPageId : int {
  kConfigSystemInfo = 41011,  // F7, "動作環境"
  kConfigSound = 41012,       // F8 and the menu's "環境設定(&E)...", "サウンド"
  kConfigMessage = 41013,     // F9, "メッセージ"
  kConfigOptions = 41014,     // F10, "その他"
  kConfigVoice = 41015,       // F11, "ボイス"
};

// Shows the settings dialog at the page of `startPage` (an unknown number: the tab shown
// last in this run, at first the sound page) and returns when it was closed.
void ShowConfigDialog(int startPage);

// The bracket around every modal dialog or message box over the game: true before it shows,
// false after it closed. Brackets nest; only the outermost pair pauses the game and switches
// the device's dialog mode (a screen disguise keeps the game paused after it).
void EnableDialogBox(bool enable);

// The page of a tab, or null for a number without a page.
std::unique_ptr<platform::DialogPageProc> CreateConfigPage(int page);

// The tab index shown last (kept for the run).
int LastConfigTab();
void SetLastConfigTab(int tab);

struct ToolTipEntry {
  int id;
  const char* text;  // UTF-8 in the tables; stored as CP932
};
// Gives a control its balloon text; a missing control or one that has a text already is
// left alone. Balloons show while "BalloonEnable" is set.
void AttachToolTip(platform::DialogPage& page, int id, const char* cp932Text);
// The table's texts, then (2, "ウィンドウを閉じてゲームに戻ります。") as every page has.
void AttachToolTips(platform::DialogPage& page, std::span<const ToolTipEntry> table);

// "このページの設定を全て初期設定に戻しますか？" with Yes and No (No the default); true on Yes.
// The question belongs to the dialog that shows the page.
bool ConfirmPageReset(const platform::DialogPage& page);
