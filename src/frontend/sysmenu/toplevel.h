// The toplevel menus: every menu the system itself puts over the game (the system menu,
// the save and load menus, the message boxes). They live on one stack, newest first; while
// any exists the "SystemMenu" process sits on top of the process stack, freezes the scene
// under a blurred copy of the last frame and hands frame updates and window messages to
// the menus' hooks. The scene comes back as it was when the last menu goes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "core/process.h"
#include "menu2/grid_menu.h"

class CSelectMenu;
class CTextBalloon;
class D3DPlane;
class IDirect3DDevice9;
class IDirect3DSurface9;
class ISprite;

// Frame update handed to the toplevel menus' hooks; lParam points to the step (double).
constexpr UINT kToplevelFrameUpdate = WM_USER + 0x50;

using toplevel_hook_t = std::function<bool(HWND, UINT, WPARAM, LPARAM)>;

// What was changed on one open text-list menu.
struct list_menu_state {
  int blocked_0002 = 1;  // -1 was set, +1 was clear
  int blocked_8000 = 1;
  std::map<int, std::pair<std::uint32_t, std::uint32_t>> colours;  // item -> {original, dimmed}
  bool restored = false;
};

// Keeps the widgets that were on screen out of the toolkit's passes while it lives.
class widget_group_blocker {
 public:
  widget_group_blocker();
  ~widget_group_blocker();
  widget_group_blocker(const widget_group_blocker&) = delete;
  widget_group_blocker& operator=(const widget_group_blocker&) = delete;

 private:
  std::shared_ptr<menu2::CMenu2> menu_;
};

class toplevel_t : public CProcess, public std::enable_shared_from_this<toplevel_t> {
 public:
  toplevel_t();
  ~toplevel_t() override;

  bool Update(double step) override;
  int Draw() override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnUnwind() override;

  // Walks the hooks newest first; false as soon as one answers false.
  bool dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int next_hook_key = 0;
  std::map<int, toplevel_hook_t> message_hooks;
  D3DPlane* background_plane = nullptr;
  // The blurred frame as drawn over black, the back buffer's size and format.
  IDirect3DSurface9* blurred_background = nullptr;
  CSelectMenu* saved_active_list_menu = nullptr;
  std::map<CSelectMenu*, list_menu_state> list_menu_states;
  std::unique_ptr<widget_group_blocker> group_blocker;
  std::map<CTextBalloon*, bool> balloon_states;
  struct sprite_state {
    std::int32_t serial = 0;
    bool shown = false, animating = false;
  };
  std::map<ISprite*, sprite_state> sprite_states;

 private:
  void capture_background();
  void freeze_scene();
  void restore_scene();
  // Black, then the frame in five offset passes into the current render target.
  void draw_blurred_background(IDirect3DDevice9* device);
  static void on_reset(int phase, int restored, void* context);
};

// Registers a hook on the toplevel for as long as it lives; the newest hook has the lowest key.
class message_hook_t {
 public:
  message_hook_t(std::shared_ptr<toplevel_t> toplevel, toplevel_hook_t hook);
  ~message_hook_t();
  message_hook_t(const message_hook_t&) = delete;
  message_hook_t& operator=(const message_hook_t&) = delete;

 private:
  std::shared_ptr<toplevel_t> toplevel_;
  int key_ = 0;
};

class toplevel_menu_t : public std::enable_shared_from_this<toplevel_menu_t> {
 public:
  explicit toplevel_menu_t(bool user_opened);
  virtual ~toplevel_menu_t();
  toplevel_menu_t(const toplevel_menu_t&) = delete;
  toplevel_menu_t& operator=(const toplevel_menu_t&) = delete;

  // Takes the menu off the toplevel menu stack; it may be called twice.
  virtual void close(bool completed);
  virtual void on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) = 0;

  bool user_opened;
  std::shared_ptr<toplevel_t> toplevel_ref;
  std::shared_ptr<menu2::CMenu2> menu_widget;
  bool close_completed = false;
};

class toplevel_menu_ex : public toplevel_menu_t {
 public:
  explicit toplevel_menu_ex(bool user_opened);
  // True lets the message go on to older menus (and a frame update to the game under them).
  virtual bool on_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  std::unique_ptr<message_hook_t> hook_;
};

// The save and load menus (save_load_menu.h).
class save_load_menu_t;

// The toplevel process, made on first use and kept only while a menu holds it.
std::shared_ptr<toplevel_t> GetToplevel();
// The live toplevel process or null (no menu open).
toplevel_t* CurrentToplevel();
void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu);
bool RemoveToplevelMenu(const toplevel_menu_t* menu);
void CloseAllToplevelMenus();
const std::deque<std::shared_ptr<toplevel_menu_t>>& ToplevelMenus();
std::shared_ptr<toplevel_menu_t> FindToplevelMenu(const std::function<bool(const toplevel_menu_t&)>& predicate);

// Predicates over the stack's entries.
bool IsUserOpenedMenu(const toplevel_menu_t& m);
bool IsSaveLoadMenu(const toplevel_menu_t& m);
bool IsScriptSaveLoadMenu(const toplevel_menu_t& m);
bool IsScriptSaveMenu(const toplevel_menu_t& m);
bool IsScriptLoadMenu(const toplevel_menu_t& m);
bool IsMessageBoxMenu(const toplevel_menu_t& m);
bool IsEndMessageBoxMenu(const toplevel_menu_t& m);
bool IsSystemMenu(const toplevel_menu_t& m);
bool IsUserSubMenu(const toplevel_menu_t& m);

// A built save (or load) menu; `carry_flag` is handed on when it switches to the other one.
std::shared_ptr<save_load_menu_t> MakeSaveLoadMenu(bool user_opened, bool carry_flag, bool save, int page,
                                                   int last_page);
bool OpenSaveMenu(bool from_script);
bool OpenLoadMenu(bool from_script);
bool CloseScriptSaveMenu();
bool CloseScriptLoadMenu();

// Cell helpers shared by the system menus.
menu2::CMenu2Item MakeCell(std::uint32_t style, const char* caption, std::uint32_t colour, std::uintptr_t id,
                           const std::string& help);
void SetMenuFontSize(menu2::CMenu2& menu, int size);
// Drops the menu's held press and the toolkit's remembered pointer position.
void CancelMenuPress(menu2::CMenu2& menu);
// The cell under the cursor, or null when the cursor's row is out of range.
menu2::CMenu2Item* CursorCell(menu2::CMenu2& menu);
// The menu font height for a view scale: max(10, round(scale x 20)).
int ToplevelFontHeight(double view_scale);

// Sets the first cursor-wrap flag; layout and drawing are marked dirty when it changed or
// when the second wrap flag is on.
void SetFirstWrap(menu2::CMenu2& menu, bool wrap);
// Cell 0 / cell i of the current item (cells marked dirty); null when out of range.
menu2::CMenu2Item* FirstCell(menu2::CMenu2& menu);
menu2::CMenu2Item* CellAt(menu2::CMenu2& menu, int i);
// The screen rectangle {left, top, right, bottom} of the cursor cell.
RECT CursorCellRect(menu2::CMenu2& menu);
// Cell margins: {18, 18, then four unset values}; copies when any differs (or the dirty flag
// was already set), setting the flag; true when it copied.
using cell_margins_t = std::array<int, 6>;
constexpr int kUnsetMargin = static_cast<int>(0x80000000u);
constexpr cell_margins_t CellMargins{18, 18, kUnsetMargin, kUnsetMargin, kUnsetMargin, kUnsetMargin};
bool AssignIfChanged(cell_margins_t& destination, const cell_margins_t& source, bool& dirty);
