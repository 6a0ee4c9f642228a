// Before a popup of the main menu opens (WM_INITMENUPOPUP): which items may be chosen now,
// which are checked, and whether the add-on page item is there.
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/settings.h"
#include "core/window_host.h"
#include "core/window_procedure.h"

namespace {

// File menu positions.
constexpr UINT kLoadItem = 0, kSaveItem = 1, kQuickLoadItem = 3, kQuickSaveItem = 4, kTitleItem = 6, kQuitItem = 8;

void At(HMENU popup, UINT position, UINT state) { EnableMenuItem(popup, position, MF_BYPOSITION | state); }
void Command(HMENU popup, UINT id, UINT state) { EnableMenuItem(popup, id, MF_BYCOMMAND | state); }
void Check(HMENU popup, UINT id, bool on) { CheckMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

bool IsBarSubmenu(HMENU popup) {
  for (int i = 0; i < GetMenuItemCount(g_mainMenu); ++i)
    if (GetSubMenu(g_mainMenu, i) == popup) return true;
  return false;
}

void WhileDisguised(HMENU popup) {
  if (IsBarSubmenu(popup))
    for (int i = 0; i < GetMenuItemCount(popup); ++i) At(popup, static_cast<UINT>(i), MF_DISABLED | MF_GRAYED);
  for (UINT id : {kCmdQuit, kCmdDisguise, kCmdDisguiseMenu}) Command(g_mainMenu, id, MF_ENABLED);
}

void WhilePlaying(HMENU popup) {
  WindowHost& host = GetWindowHost();
  for (int i = 0; i < GetMenuItemCount(popup); ++i) At(popup, static_cast<UINT>(i), MF_ENABLED);
  // g: what an allowed item shows while a system-menu message box is open.
  const UINT g = host.IsMessageBoxOpen() ? MF_GRAYED : MF_ENABLED;
  if (popup == GetSubMenu(g_mainMenu, 0)) {
    bool free = !host.IsSaveLoadMenuOpen();
    bool load = host.SystemFlag(kMenuFlagLoadAllowed) && free;
    bool save = host.SystemFlag(kMenuFlagSaveAllowed) && free;
    At(popup, kLoadItem, load ? g : MF_GRAYED);
    At(popup, kSaveItem, save ? g : MF_GRAYED);
    At(popup, kQuickLoadItem, load && host.QuickSaveExists() ? g : MF_GRAYED);
    At(popup, kQuickSaveItem, save ? g : MF_GRAYED);
    At(popup, kTitleItem, host.SystemFlag(kMenuFlagTitleAllowed) ? g : MF_GRAYED);
    At(popup, kQuitItem, host.IsEndMessageBoxOpen() ? MF_GRAYED : MF_ENABLED);
  }
  Command(popup, kCmdBacklog, host.CanOpenBacklog() ? g : MF_GRAYED);
  Command(popup, kCmdSystemMenu, host.CanOpenSystemMenu() ? g : MF_GRAYED);
  Command(popup, kCmdConfig, g);
  Command(popup, kCmdAutoMode, host.CanToggleAutoMode() ? MF_ENABLED : MF_GRAYED);
  Command(popup, kCmdSkipMode, host.CanToggleSkipMode() ? MF_ENABLED : MF_GRAYED);
  host.UpdateSaveSlotMenu(popup);
  bool post = g_Settings.ConnectNetwork && !g_UserAccount.empty() && host.SystemFlag(kMenuFlagScreenshotPosting);
  Command(popup, kCmdScreenshotPost, post ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

void OnInitMenuPopup(HMENU popup) {
  if (!IsMenu(popup)) return;
  WindowHost& host = GetWindowHost();
  bool disguised = host.ActiveDisguise() != nullptr;
  if (disguised)
    WhileDisguised(popup);
  else
    WhilePlaying(popup);

  Command(popup, kCmdScreenMode, host.MoviePlaying() && !g_framed ? MF_GRAYED : MF_ENABLED);
  Check(popup, kCmdScreenMode, !g_framed);
  Check(popup, kCmdSkipMode, host.SkipModeOn());
  Check(popup, kCmdAutoMode, host.AutoModeOn());
  Check(popup, kCmdDisguise, disguised);
  Check(popup, kCmdCaptureJpg, g_Settings.CaptureFormat == 1);
  Check(popup, kCmdCapturePng, g_Settings.CaptureFormat == 3);
  Check(popup, kCmdCaptureBmp, g_Settings.CaptureFormat == 0);

  int& add_on = WindowProcState().add_on_present;
  if (add_on < 0) add_on = host.AddOnPresent() ? 1 : 0;
  if (add_on)
    ModifyMenuA(popup, kCmdWebAddOn, MF_BYCOMMAND | MF_STRING, kCmdWebAddOn, AddOnPageItemText());
  else
    DeleteMenu(popup, kCmdWebAddOn, MF_BYCOMMAND);
}
