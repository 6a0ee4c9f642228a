#include "frontend/sysmenu/toplevel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/log.h"
#include "core/main_window.h"
#include "core/view.h"
#include "frontend/sysmenu/save_load_menu.h"
#include "frontend/sysmenu/system_sound.h"
#include "menu2/font_cache.h"
#include "menu2/widgets.h"

namespace {

std::weak_ptr<toplevel_t>& ToplevelWeak() {
  static std::weak_ptr<toplevel_t> weak;
  return weak;
}

std::deque<std::shared_ptr<toplevel_menu_t>>& Stack() {
  static std::deque<std::shared_ptr<toplevel_menu_t>> stack;
  return stack;
}

// A box that comes or goes takes the click in progress with it. The mouse-button messages
// still queued were sent before the change, by a press or release that the input poll has
// already shown to the box that was on top then (a click quicker than a frame is polled down
// and up before either message is dispatched): a notice its own click opened would take them
// as a click on itself, and what a closing menu uncovers would answer the release that
// closed it.
void DropQueuedClicks() {
  if (g_mainWindow) FlushMouseButtonMessages();
}

}  // namespace

// The process stack holds one reference on behalf of all shared owners: the last shared
// owner gives it back. An unwound stack takes its own reference first (OnUnwind), so that
// the process goes whichever of the two lets go last.
std::shared_ptr<toplevel_t> GetToplevel() {
  if (std::shared_ptr<toplevel_t> live = ToplevelWeak().lock()) return live;
  std::shared_ptr<toplevel_t> made(new toplevel_t, [](toplevel_t* p) { p->Release(); });
  ToplevelWeak() = made;
  return made;
}

toplevel_t* CurrentToplevel() { return ToplevelWeak().lock().get(); }

bool toplevel_t::dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A hook may close menus (erasing hooks) while the walk runs: walk by key.
  auto self = shared_from_this();
  int key = INT32_MIN;
  for (;;) {
    auto it = message_hooks.upper_bound(key);
    if (key == INT32_MIN) it = message_hooks.lower_bound(key);
    if (it == message_hooks.end()) return true;
    key = it->first;
    toplevel_hook_t hook = it->second;
    if (hook && !hook(window, message, wParam, lParam)) return false;
  }
}

bool toplevel_t::Update(double step) {
  double value = step;
  return dispatch(g_mainWindow, kToplevelFrameUpdate, 0, reinterpret_cast<LPARAM>(&value));
}

LRESULT toplevel_t::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return dispatch(window, message, wParam, lParam) ? 1 : 0;
}

void toplevel_t::OnUnwind() {
  AddRef();
  RemoveProcess(this);
  CloseAllToplevelMenus();
}

message_hook_t::message_hook_t(std::shared_ptr<toplevel_t> toplevel, toplevel_hook_t hook)
    : toplevel_(std::move(toplevel)) {
  if (!hook || !toplevel_) return;
  key_ = --toplevel_->next_hook_key;
  toplevel_->message_hooks[key_] = std::move(hook);
}

message_hook_t::~message_hook_t() {
  if (toplevel_ && key_ != 0) toplevel_->message_hooks.erase(key_);
}

widget_group_blocker::widget_group_blocker() {
  menu_ = menu2::CMenu2::CreateDefaultMenu(nullptr);
  menu_->SetEnabled(false);
  menu_->visible = false;
  menu2::GetWidgets().StartNewGroup(menu_.get());
  menu2::GetWidgets().minimumDrawnGroup = static_cast<unsigned>(menu_->group);
}

widget_group_blocker::~widget_group_blocker() {
  menu2::GetWidgets().minimumDrawnGroup = 0;
  menu_.reset();
}

int ToplevelFontHeight(double view_scale) {
  return std::max(10, static_cast<int>(std::floor(view_scale * 20.0 + 0.5)));
}

toplevel_menu_t::toplevel_menu_t(bool user_opened) : user_opened(user_opened), toplevel_ref(GetToplevel()) {
  // The callback keeps the menu (and so its widget) alive while it runs: a choice may close it.
  menu_widget = menu2::CMenu2::CreateMenu(
      {FLT_MIN, FLT_MIN}, {FLT_MIN, FLT_MIN}, [this](menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
        std::shared_ptr<toplevel_menu_t> self = weak_from_this().lock();
        if (!self) return;
        std::shared_ptr<menu2::CMenu2> widget = self->menu_widget;
        menu2::GridT at{};
        if (cell) at = *cell;
        self->on_select(menu, decided, cell ? &at : nullptr);
      });
  menu2::GetWidgets().StartNewGroup(menu_widget.get());
  SetMenuFontSize(*menu_widget, ToplevelFontHeight(CurrentView().scale));
  if (menu_widget->frame && menu_widget->frame->Alpha() != 1.0f) {
    menu_widget->frame->SetAlpha(1.0f);
    menu_widget->dirty |= menu2::kDirtyLayout | menu2::kDirtyFrame;
  }
}

toplevel_menu_t::~toplevel_menu_t() {
  menu_widget.reset();
  toplevel_ref.reset();
}

void toplevel_menu_t::close(bool completed) {
  close_completed = completed;
  RemoveToplevelMenu(this);
}

toplevel_menu_ex::toplevel_menu_ex(bool user_opened) : toplevel_menu_t(user_opened) {
  hook_ = std::make_unique<message_hook_t>(
      toplevel_ref, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        std::shared_ptr<toplevel_menu_t> self = weak_from_this().lock();
        return self ? on_message(w, m, wp, lp) : true;
      });
}

void PushToplevelMenu(std::shared_ptr<toplevel_menu_t> menu) {
  if (!menu) return;
  DropQueuedClicks();
  Stack().push_front(std::move(menu));
}

bool RemoveToplevelMenu(const toplevel_menu_t* menu) {
  auto& stack = Stack();
  auto it = std::find_if(stack.begin(), stack.end(), [menu](const auto& m) { return m.get() == menu; });
  if (it == stack.end()) return false;
  std::shared_ptr<toplevel_menu_t> held = std::move(*it);
  stack.erase(it);
  DropQueuedClicks();
  return true;  // `held` goes here: the menu is destroyed unless someone else holds it
}

void CloseAllToplevelMenus() {
  while (!Stack().empty()) {
    std::shared_ptr<toplevel_menu_t> front = Stack().front();
    front->close(true);
    if (!Stack().empty() && Stack().front() == front) Stack().pop_front();  // an override that kept it
  }
}

const std::deque<std::shared_ptr<toplevel_menu_t>>& ToplevelMenus() { return Stack(); }

std::shared_ptr<toplevel_menu_t> FindToplevelMenu(const std::function<bool(const toplevel_menu_t&)>& predicate) {
  for (const auto& m : Stack())
    if (m && predicate(*m)) return m;
  return nullptr;
}

bool IsUserOpenedMenu(const toplevel_menu_t& m) { return m.user_opened; }
bool IsSaveLoadMenu(const toplevel_menu_t& m) { return dynamic_cast<const save_load_menu_t*>(&m) != nullptr; }
bool IsScriptSaveLoadMenu(const toplevel_menu_t& m) { return IsSaveLoadMenu(m) && !m.user_opened; }
bool IsScriptSaveMenu(const toplevel_menu_t& m) {
  return IsScriptSaveLoadMenu(m) && static_cast<const save_load_menu_t&>(m).is_save_flag;
}
bool IsScriptLoadMenu(const toplevel_menu_t& m) {
  return IsScriptSaveLoadMenu(m) && !static_cast<const save_load_menu_t&>(m).is_save_flag;
}

std::shared_ptr<save_load_menu_t> MakeSaveLoadMenu(bool user_opened, bool carry_flag, bool save, int page,
                                                   int last_page) {
  return save ? make_save_menu(user_opened, carry_flag, page, last_page, nullptr)
              : make_load_menu(user_opened, carry_flag, page, last_page, nullptr);
}

namespace {
bool OpenSaveLoad(bool from_script, bool save) {
  if (FindToplevelMenu(IsScriptSaveLoadMenu)) return false;
  std::shared_ptr<save_load_menu_t> menu = MakeSaveLoadMenu(!from_script, true, save, -1, 0);
  if (!menu) return false;
  PushToplevelMenu(std::move(menu));
  return true;
}
bool CloseScript(bool (*predicate)(const toplevel_menu_t&)) {
  std::shared_ptr<toplevel_menu_t> menu = FindToplevelMenu(predicate);
  if (!menu) return false;
  menu->close(true);
  return true;
}
}  // namespace

bool OpenSaveMenu(bool from_script) { return OpenSaveLoad(from_script, true); }
bool OpenLoadMenu(bool from_script) { return OpenSaveLoad(from_script, false); }
bool CloseScriptSaveMenu() { return CloseScript(IsScriptSaveMenu); }
bool CloseScriptLoadMenu() { return CloseScript(IsScriptLoadMenu); }

menu2::CMenu2Item MakeCell(std::uint32_t style, const char* caption, std::uint32_t colour, std::uintptr_t id,
                           const std::string& help) {
  menu2::CMenu2Item cell(style, caption, colour, id, help);
  cell.changes = 1;
  return cell;
}

void SetMenuFontSize(menu2::CMenu2& menu, int size) { menu.SetFont(menu2::GetFont(size, 1, false, 0)); }

void CancelMenuPress(menu2::CMenu2& menu) {
  menu.CancelPress();
  menu2::GetWidgets().ResetLastPointer();
}

menu2::CMenu2Item* CursorCell(menu2::CMenu2& menu) {
  menu.UpdateLayout();
  menu.UpdateView();
  const menu2::GridT at = menu.GetCursor();
  std::vector<menu2::CMenu2Item>* cells = menu.GetCurrentCells();
  if (!cells || at.row < 0 || at.row >= static_cast<int>(cells->size())) return nullptr;
  return &(*cells)[static_cast<std::size_t>(at.row)];
}

void SetFirstWrap(menu2::CMenu2& menu, bool wrap) {
  if (menu.wrapColumns == wrap && !menu.wrapRows) return;
  menu.wrapColumns = wrap;
  menu.dirty |= menu2::kDirtyLayout | menu2::kDirtyFrame;
}

menu2::CMenu2Item* CellAt(menu2::CMenu2& menu, int i) {
  menu.dirty |= menu2::kDirtyParts;
  std::vector<menu2::CMenu2Item>* cells = menu.GetCurrentCells();
  if (!cells || i < 0 || i >= static_cast<int>(cells->size())) return nullptr;
  return &(*cells)[static_cast<std::size_t>(i)];
}

menu2::CMenu2Item* FirstCell(menu2::CMenu2& menu) { return CellAt(menu, 0); }

RECT CursorCellRect(menu2::CMenu2& menu) {
  menu.UpdateLayout();
  const menu2::CMenu2::SRect r = menu.GetCellRect(menu.GetCursor());
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
              static_cast<LONG>(r.bottom)};
}

bool AssignIfChanged(cell_margins_t& destination, const cell_margins_t& source, bool& dirty) {
  if (destination == source && !dirty) return false;
  destination = source;
  dirty = true;
  return true;
}
