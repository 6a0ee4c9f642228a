/*
 * Runs the player's system menu. Opening pushes a system_menu_t onto the toplevel stack; its
 * widget's choices arrive in on_select, which opens a sub menu or posts a command to the main
 * window, while window messages and frame updates arrive in on_message. The pad button has two
 * watchers that take turns: PollSystemMenuPadButton while no system menu is open, on_message while
 * one is.
 */
#include "frontend/sysmenu/system_menu_t.h"

#include <cfloat>
#include <cmath>

#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/input_assignment.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/movie/ds_movie9.h"
#include "core/text_literal.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "frontend/sysmenu/system_sound.h"
#include "frontend/system_menu.h"
#include "platform/messages.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"
#include "scenario/system_flags.h"

namespace {
constexpr std::uint32_t kSystemMenuWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;
constexpr std::uint32_t kCellStyle = 0x10000;
constexpr UINT kRelabel = WM_USER + 0x55;

void Post(UINT message, WPARAM wParam) {
  if (g_mainWindow) PostMessageA(g_mainWindow, message, wParam, 0);
}
}  // namespace

// Names the mode the row switches to, not the current one. The full-width spaces bring the shorter
// caption to nine characters, like the other.
const char* ScreenModeCaption() {
  return g_presentParams.Windowed ? Sjis("フルスクリーン表示") : Sjis("　ウィンドウ表示　");
}

system_menu_t::system_menu_t() : toplevel_menu_ex(true) {
  // A save or load menu already on the stack greys both rows, whoever opened it.
  const bool free = !FindToplevelMenu(IsSaveLoadMenu);
  const bool save = free && GetSystemFlag(kSystemFlagSaveAllowed);
  const bool load = free && GetSystemFlag(kSystemFlagLoadAllowed);
  const bool title = GetSystemFlag(kSystemFlagTitleAllowed);
  menu2::CMenu2& m = *menu_widget;
  // A greyed row carries id 0, which on_select answers with se003 alone.
  m.AddCell(MakeCell(kCellStyle, Sjis("セーブ"), save ? kSystemMenuWhite : kGrey, save ? 1 : 0, ""));
  m.AddCell(MakeCell(kCellStyle, Sjis("ロード"), load ? kSystemMenuWhite : kGrey, load ? 2 : 0, ""));
  m.AddCell(MakeCell(kCellStyle, ScreenModeCaption(), kSystemMenuWhite, 3, ""));
  m.AddCell(MakeCell(kCellStyle, Sjis("環境設定"), kSystemMenuWhite, 4, ""));
  m.AddCell(MakeCell(kCellStyle, Sjis("タイトルに戻る"), title ? kSystemMenuWhite : kGrey, title ? 5 : 0, ""));
  m.AddCell(MakeCell(kCellStyle, Sjis("ゲーム終了"), kSystemMenuWhite, 6, ""));
}

void system_menu_t::on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
  // Cancelling closes all the menus the player opened, sub menus included; a script's own menus
  // stay.
  if (!decided) {
    PlaySystemSound("se002");
    CloseSystemMenus(false);
    return;
  }
  const int row = cell ? cell->row : -1;
  std::vector<menu2::CMenu2Item>* cells = menu.GetCurrentCells();
  if (!cells || row < 0 || row >= static_cast<int>(cells->size())) return;
  // Takes in the press that made the choice and drops its queued messages, so that they do not
  // reach whatever opens next.
  PollInput();
  FlushKeyMessages();
  FlushMouseButtonMessages();
  const auto id = static_cast<int>((*cells)[static_cast<std::size_t>(row)].value);
  LogPrint("system menu: item %d", id);
  switch (id) {
    case 1:
    case 2:
      PlaySystemSound("se001");
      if (std::shared_ptr<save_load_menu_t> sub = MakeSaveLoadMenu(true, false, id == 1, -1, 0))
        PushToplevelMenu(std::move(sub));
      return;
    case 3:
      PlaySystemSound("se001");
      Post(WM_COMMAND, kCmdScreenMode);
      return;
    case 4:
      PlaySystemSound("se001");
      // Closing first keeps the posted command from meeting this menu's hook, whose kCmdConfig
      // branch would post it again.
      CloseSystemMenus(false);
      Post(WM_COMMAND, kCmdConfig);
      return;
    case 5: Post(WM_COMMAND, kCmdReturnToTitle); return;
    case 6: Post(WM_CLOSE, 0); return;
    default: PlaySystemSound("se003"); return;
  }
}

bool system_menu_t::on_message(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wParam) == kCmdScreenMode) {
    // The relabel queues up behind the command, so that the caption is read after the switch.
    Post(kRelabel, 0);
    return true;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kCmdConfig) {
    // The command came from elsewhere while the menu was open. The running hook holds a reference,
    // so this object outlives its own removal; the command posted again then finds the hook gone.
    CloseAllToplevelMenus();
    POINT p{};
    if (GetCursorPos(&p) && window) {
      ScreenToClient(window, &p);
      PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    Post(WM_COMMAND, kCmdConfig);
    return false;
  }
  if (message == kToplevelFrameUpdate) {
    if (pad_button_ == -2) pad_button_ = GetPadButtonAssignment(11);
    // While a player's sub menu is open, CanOpenSystemMenu is false and the press does nothing
    // here.
    if (pad_button_ >= 0 && pad_button_ < 128 && g_diApp && g_diApp->IsPadButtonTriggered(pad_button_) &&
        CanOpenSystemMenu()) {
      PlaySystemSound(ToggleSystemMenu() ? "se001" : "se003");
      PollInput();
      return false;
    }
    return true;
  }
  if (message == kRelabel) {
    menu2::CMenu2& m = *menu_widget;
    std::vector<menu2::CMenu2Item>* cells = m.GetCurrentCells();
    if (cells)
      for (menu2::CMenu2Item& c : *cells) {
        if (c.value != 3 || c.caption == ScreenModeCaption()) continue;
        c.caption = ScreenModeCaption();
        // On overflow the counter skips 0; MakeCell likewise starts at 1.
        if (++c.changes == 0) c.changes = 1;
      }
    // The toolkit measures a width of FLT_MIN again from the captions; the height stays.
    const menu2::SPointF size = m.Size();
    if (!(size.x == FLT_MIN && !std::isnan(size.y))) m.SetSize(FLT_MIN, size.y);
    m.dirty |= menu2::kDirtyLayout | menu2::kDirtyParts;
    return true;
  }
  return true;
}

bool OpenSystemMenu() {
  if (FindToplevelMenu(IsSystemMenu)) return false;
  PushToplevelMenu(std::make_shared<system_menu_t>());
  LogPrint("system menu: opened");
  return true;
}

bool CloseSystemMenus(bool completed) {
  bool closed = false;
  // Each close changes the stack, so the search starts afresh. An override of close must take its
  // menu off the stack, or this loop would not end.
  while (std::shared_ptr<toplevel_menu_t> m = FindToplevelMenu(IsUserOpenedMenu)) {
    m->close(completed);
    closed = true;
  }
  if (closed) LogPrint("system menu: closed");
  return closed;
}

// With the system menu open, this answers whether the toggle may close it: not while a player's
// sub menu is there.
bool CanOpenSystemMenu() {
  if (FindToplevelMenu(IsSystemMenu)) return !FindToplevelMenu(IsUserSubMenu);
  return !g_quitting && !IsMoviePlaying();
}

bool PollSystemMenuPadButton() {
  if (!g_mainWindow || !g_diApp || FindToplevelMenu(IsSystemMenu)) return false;
  const std::int32_t button = GetPadButtonAssignment(11);
  if (button < 0 || button >= 128 || !g_diApp->IsPadButtonTriggered(static_cast<unsigned>(button))) return false;
  // Posted, so the menu opens from the message loop and not inside this poll.
  PostMessageA(g_mainWindow, WM_COMMAND, kCmdSystemMenu, 0);
  return true;
}

bool ToggleSystemMenu() {
  if (FindToplevelMenu(IsSystemMenu)) return CloseSystemMenus(false);
  return CanOpenSystemMenu() && OpenSystemMenu();
}

bool IsSystemMenu(const toplevel_menu_t& m) { return dynamic_cast<const system_menu_t*>(&m) != nullptr; }
bool IsUserSubMenu(const toplevel_menu_t& m) { return m.user_opened && !IsSystemMenu(m); }
