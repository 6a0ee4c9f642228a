/*
 * Runs an open menu as a nested message loop: the window's key and pointer messages steer the
 * menu, and other messages are dispatched as usual. What is open lives in the MenuView of the
 * window's frame, as a highlighted bar item and a stack of popups with the deepest last. MenuLoop
 * changes that view and requests a repaint. Choosing a command only records it and ends the loop;
 * the command is posted or returned after the view has been cleared. Handlers run along the way
 * may destroy the window, so the frame is looked up again each time instead of being kept.
 */
#include "platform/menu/menu_loop.h"

#include <algorithm>

#include "platform/key_state.h"
#include "platform/menu/menu_layout.h"
#include "platform/menu/menu_loop_interrupt.h"
#include "platform/menu/menu_model.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"

namespace platform {
namespace {

// Both hooks are optional. g_interrupted ends the menu by returning true, g_idle by returning
// false.
bool (*g_interrupted)() = nullptr;
bool (*g_idle)() = nullptr;

using menu::HitItem;
using menu::LayoutPopup;

bool IsPointerMessage(UINT m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP);
}
// The range takes in key releases and characters too; OnKey ignores them, so the window does not
// see them while a menu is open.
bool IsKeyMessage(UINT m) { return m >= WM_KEYDOWN && m <= WM_SYSCHAR; }

// One run of a menu. A null `bar_` means a lone popup. `done_` is never reset, so an object serves
// a single Run or RunPopup, after which chosen() and command() tell the outcome.
class MenuLoop {
 public:
  MenuLoop(HWND window, HMENU bar) : window_(window), bar_(bar) {}

  // Opens a lone popup at a point in window coordinates (its top edge's middle there when
  // centred).
  void OpenLonePopup(HMENU popup, POINT at, bool centred) {
    // Sent before the layout, so that items the window changes in its handler are measured as they
    // will be shown.
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    if (centred) {
      // A trial layout, made only for the width: a popup 120 wide centred on x = 300 starts at
      // 240.
      const RECT r = LayoutPopup(popup, at, at.x, Bounds()).rect;
      at.x = std::max(Bounds().left, at.x - (r.right - r.left) / 2);
    }
    View().popups.push_back(LayoutPopup(popup, at, at.x, Bounds()));
    Repaint();
  }

  // Highlights a bar item and, when it has a usable submenu, opens that in place of whatever was
  // open. `hot_first` also highlights the first entry, as the keyboard needs; the pointer leaves
  // it unset.
  void OpenBarItem(int index, bool hot_first) {
    MenuView& v = View();
    v.popups.clear();
    v.bar_hot = index;
    v.bar_items = menu::LayoutBar(bar_);
    if (index >= 0 && index < static_cast<int>(bar_->items.size())) {
      MenuItem& item = bar_->items[static_cast<size_t>(index)];
      if (item.submenu && item.Selectable()) {
        HMENU sub = item.submenu;
        SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, 0));
        const RECT& r = View().bar_items[static_cast<size_t>(index)];
        // The popup hangs from the item's left edge. The item's right edge is the flip position,
        // so a popup that does not fit lines up with it there.
        View().popups.push_back(LayoutPopup(sub, POINT{r.left, MenuBarHeight()}, r.right, Bounds()));
        if (hot_first) Hot(View().popups.back(), 1);
      }
    }
    Repaint();
  }

  void Run(int start, bool open) {
    SendMessageA(window_, WM_ENTERMENULOOP, bar_ ? FALSE : TRUE, 0);
    if (bar_) SendMessageA(window_, WM_INITMENU, reinterpret_cast<WPARAM>(bar_), 0);
    // Looked up after the messages above, whose handlers may have closed the window.
    if (WindowFrame* f = FrameOf(window_)) f->view.active = true;
    if (bar_) {
      if (open) OpenBarItem(start, false);
      else SetBarHot(start < 0 ? 0 : start);
    }
    Loop();
    if (WindowFrame* f = FrameOf(window_)) {
      // The view is emptied before WM_EXITMENULOOP is sent, so its handler already finds the menu
      // closed.
      f->view = MenuView{};
      RequestPaint(window_);
    }
    if (IsWindow(window_)) SendMessageA(window_, WM_EXITMENULOOP, bar_ ? FALSE : TRUE, 0);
  }

  // The counterpart of Run for a popup without a bar: WM_INITMENU is left out, and the loop
  // messages carry TRUE to tell a lone popup.
  void RunPopup(HMENU popup, POINT at, bool centred) {
    SendMessageA(window_, WM_ENTERMENULOOP, TRUE, 0);
    if (WindowFrame* f = FrameOf(window_)) f->view.active = true;
    OpenLonePopup(popup, at, centred);
    Loop();
    if (WindowFrame* f = FrameOf(window_)) {
      f->view = MenuView{};
      RequestPaint(window_);
    }
    if (IsWindow(window_)) SendMessageA(window_, WM_EXITMENULOOP, TRUE, 0);
  }

  bool chosen() const { return chosen_; }
  UINT command() const { return command_; }

 private:
  // Stands in for the view when the window has no frame any more. It is emptied on each call, so
  // nothing written to it lasts.
  static MenuView& Empty() {
    static MenuView empty;
    empty = MenuView{};
    return empty;
  }
  MenuView& View() {
    WindowFrame* f = FrameOf(window_);
    return f ? f->view : Empty();
  }
  RECT Bounds() {
    WindowFrame* f = FrameOf(window_);
    if (!f) return RECT{0, 0, 1024, 576};
    // Window coordinates start at the frame's corner, so only its size counts.
    return RECT{0, 0, f->rect.right - f->rect.left, f->rect.bottom - f->rect.top};
  }
  void Repaint() { RequestPaint(window_); }

  void SetBarHot(int index) {
    View().bar_items = menu::LayoutBar(bar_);
    View().bar_hot = index;
    Repaint();
  }

  // Highlights the next selectable-looking item (separators are skipped) in `step`
  // direction from the current one.
  void Hot(OpenPopup& p, int step) {
    int n = static_cast<int>(p.menu->items.size());
    if (n == 0) return;
    int i = p.hot;
    // At most one round, so a popup made of separators alone ends without a highlight.
    for (int k = 0; k < n; ++k) {
      // With no highlight yet, down starts at the first item and up at the last. Otherwise it
      // wraps: of 4 items, 3 steps down to 0 and 0 steps up to 3.
      i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
      if (!p.menu->items[static_cast<size_t>(i)].Separator()) {
        p.hot = i;
        Repaint();
        return;
      }
    }
  }

  void OpenSubmenu(size_t level, int index, bool hot_first) {
    MenuView& v = View();
    // Popups deeper than `level` close first, even when the new item turns out to have nothing to
    // open.
    v.popups.resize(level + 1);
    OpenPopup& parent = v.popups[level];
    parent.hot = index;
    MenuItem& item = parent.menu->items[static_cast<size_t>(index)];
    if (!item.submenu || !item.Selectable()) return;
    HMENU sub = item.submenu;
    // Copied before the send: the handler may change the popup stack and push_back may move it, so
    // `parent` is not used after this.
    RECT ir = parent.items[static_cast<size_t>(index)];
    LONG flip = parent.rect.left;
    SendMessageA(window_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(index, 0));
    // Overlaps the parent by 2 pixels. Starting 2 above the item makes up for the popup's edge, so
    // its first entry lines up with the item.
    OpenPopup opened = LayoutPopup(sub, POINT{View().popups[level].rect.right - 2, ir.top - 2}, flip, Bounds());
    View().popups.push_back(std::move(opened));
    if (hot_first) Hot(View().popups.back(), 1);
    Repaint();
  }

  void Choose(const MenuItem& item) {
    // A release on an item that cannot be chosen leaves the menu open.
    if (item.submenu || !item.Selectable()) return;
    chosen_ = true;
    command_ = item.id;
    done_ = true;
  }

  // Acts on an item of popup `level` (submenus open, commands are chosen).
  void Activate(size_t level, int index) {
    MenuItem& item = View().popups[level].menu->items[static_cast<size_t>(index)];
    if (item.submenu)
      OpenSubmenu(level, index, true);
    else
      Choose(item);
  }

  // Brings both kinds of pointer message to window coordinates. Non-client messages carry screen
  // positions, so x = 130 over a frame at 100 becomes 30; the others are relative to the client
  // area.
  POINT ToWindow(const MSG& msg) {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    WindowFrame* f = FrameOf(window_);
    if (!f) return p;
    if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONUP) return POINT{p.x - f->rect.left, p.y - f->rect.top};
    return ClientToWindow(window_, p);
  }

  // Deepest popup under the point, or -1.
  int PopupAt(POINT p) {
    auto& popups = View().popups;
    // Searched from the deepest, since a submenu lies over the edge of its parent.
    for (int i = static_cast<int>(popups.size()) - 1; i >= 0; --i)
      if (menu::Contains(popups[static_cast<size_t>(i)].rect, p)) return i;
    return -1;
  }

  int BarItemAt(POINT p) {
    if (!bar_ || p.y < 0 || p.y >= MenuBarHeight()) return -1;
    return HitItem(menu::LayoutBar(bar_), p);
  }

  void OnPointer(const MSG& msg) {
    // The wheel does nothing in a menu and is not passed on to the window.
    if (msg.message == WM_MOUSEWHEEL) return;
    POINT p = ToWindow(msg);
    int level = PopupAt(p);
    bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN || msg.message == WM_MBUTTONDOWN;
    bool up = msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_NCLBUTTONUP ||
              msg.message == WM_NCRBUTTONUP;
    if (level >= 0) {
      OpenPopup& popup = View().popups[static_cast<size_t>(level)];
      int index = HitItem(popup.items, p);
      // Edges and separators belong to the popup, so a click there neither chooses nor closes.
      if (index < 0 || popup.menu->items[static_cast<size_t>(index)].Separator()) return;
      size_t at = static_cast<size_t>(level);
      // Items act on release, so click and click works as well as press, drag and release.
      if (up) {
        Activate(at, index);
      } else if (!down) {
        HMENU sub = popup.menu->items[static_cast<size_t>(index)].submenu;
        bool deeper = View().popups.size() > at + 1;
        bool sub_open = deeper && View().popups[at + 1].menu == sub;
        // Skipped when this item's submenu is already open; otherwise each small move would lay it
        // out and send WM_INITMENUPOPUP again.
        if (sub && !(popup.hot == index && sub_open)) {
          OpenSubmenu(at, index, false);
        } else if (!sub && (popup.hot != index || deeper)) {
          // Moving to a plain item closes the submenus that hung from its neighbours.
          View().popups.resize(at + 1);
          View().popups[at].hot = index;
          Repaint();
        }
      }
      return;
    }
    int bar_item = BarItemAt(p);
    if (bar_item >= 0) {
      bool popup_open = !View().popups.empty();
      if (down) {
        // A press on the bar item whose popup is open closes the menu.
        if (popup_open && View().bar_hot == bar_item)
          done_ = true;
        else
          OpenBarItem(bar_item, false);
      } else if (popup_open && View().bar_hot != bar_item) {
        OpenBarItem(bar_item, false);
      }
      return;
    }
    // A press elsewhere closes the menu and is used up by that. A release elsewhere is ignored, so
    // letting go after the opening press does not close it.
    if (down) done_ = true;
  }

  void MoveBar(int step) {
    int n = static_cast<int>(bar_->items.size());
    if (n == 0) return;
    // Wraps at both ends: of 5 items, a step of -1 from 0 gives (0 - 1 + 5) % 5 = 4.
    int next = ((View().bar_hot < 0 ? 0 : View().bar_hot) + step + n) % n;
    if (View().popups.empty())
      SetBarHot(next);
    else
      OpenBarItem(next, true);
  }

  // The item of `menu` whose mnemonic is the key, or -1.
  static int ItemForKey(HMENU menu, char32_t key) {
    // The first match wins when items share a mnemonic; an item without one has 0, which no key
    // passed here equals.
    for (size_t i = 0; i < menu->items.size(); ++i)
      if (menu::ParseMenuText(menu->items[i].text).mnemonic == key) return static_cast<int>(i);
    return -1;
  }

  void OnKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return;
    auto vk = static_cast<UINT>(msg.wParam);
    auto& popups = View().popups;
    size_t level = popups.size();
    if (vk == VK_MENU || vk == VK_F10) {
      // This Alt press may already count as the start of a tap; without forgetting it, its release
      // would open the menu bar again.
      ForgetAltTap();
      done_ = true;
      return;
    }
    switch (vk) {
      case VK_ESCAPE:
        // Escape goes back one level. From a bar's first popup it returns to the highlighted bar;
        // from a lone popup or the bare bar it ends the menu.
        if (level > 1 || (level == 1 && bar_)) {
          popups.pop_back();
          Repaint();
        } else {
          done_ = true;
        }
        return;
      case VK_LEFT:
        if (level > 1) {
          popups.pop_back();
          Repaint();
        } else if (bar_) {
          MoveBar(-1);
        }
        return;
      case VK_RIGHT:
        // Right enters the highlighted item's submenu if it has one, and otherwise moves along the
        // bar.
        if (level > 0) {
          OpenPopup& deepest = popups.back();
          if (deepest.hot >= 0 && deepest.menu->items[static_cast<size_t>(deepest.hot)].submenu) {
            OpenSubmenu(level - 1, deepest.hot, true);
            return;
          }
        }
        if (bar_) MoveBar(1);
        return;
      case VK_UP:
      case VK_DOWN:
        if (level == 0) {
          if (bar_) OpenBarItem(View().bar_hot < 0 ? 0 : View().bar_hot, true);
        } else {
          Hot(popups.back(), vk == VK_DOWN ? 1 : -1);
        }
        return;
      case VK_RETURN:
        if (level == 0) {
          if (bar_) OpenBarItem(View().bar_hot < 0 ? 0 : View().bar_hot, true);
        } else if (popups.back().hot >= 0) {
          Activate(level - 1, popups.back().hot);
        }
        return;
      default:
        break;
    }
    // Virtual key codes of letters and digits equal their upper-case characters, so they compare
    // directly with the mnemonics from ParseMenuText.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
      if (level == 0) {
        int index = bar_ ? ItemForKey(bar_, vk) : -1;
        if (index >= 0) OpenBarItem(index, true);
      } else {
        int index = ItemForKey(popups.back().menu, vk);
        if (index >= 0) Activate(level - 1, index);
      }
    }
  }

  void Loop() {
    MSG msg;
    // An interrupting request (read again by the game's loop once the menu has closed) ends
    // the loop before the next message is taken.
    while (!done_ && IsWindow(window_) && !(g_interrupted && g_interrupted())) {
      // With an idle hook the queue is only peeked at, so the hook runs whenever it is empty;
      // without one, GetMessageA waits.
      if (g_idle && !PeekMessageA(&msg, PM_NOREMOVE)) {
        if (!g_idle()) break;
        continue;
      }
      BOOL got = GetMessageA(&msg);
      if (!got) {
        // The quit message was taken from the queue here, so it is posted again for the loop
        // outside to end as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }

      if (msg.hwnd == window_ && IsPointerMessage(msg.message)) {
        OnPointer(msg);
      } else if (msg.hwnd == window_ && IsKeyMessage(msg.message)) {
        OnKey(msg);
      } else {
        bool leaving = msg.hwnd == window_ && ((msg.message == WM_ACTIVATEAPP && msg.wParam == FALSE) ||
                                               (msg.message == WM_ACTIVATE && LOWORD(msg.wParam) == WA_INACTIVE) ||
                                               msg.message == WM_CLOSE);
        if (leaving) {
          // Handled after the menu has closed, as a menu never outlives its window's focus.
          PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
          // Leaving at once also keeps this loop from taking the message it has just posted.
          done_ = true;
          break;
        }
        DispatchMessageA(&msg);
      }
    }
  }

  HWND window_;
  HMENU bar_;
  bool done_ = false;
  bool chosen_ = false;
  UINT command_ = 0;
};

}  // namespace

void SetMenuLoopInterrupt(bool (*interrupted)()) { g_interrupted = interrupted; }
void SetMenuLoopIdle(bool (*idle)()) { g_idle = idle; }

// Takes a screen position, unlike the loop's own BarItemAt, and works from the frame alone while
// no menu is running.
int MenuBarItemAt(HWND window, POINT screen) {
  WindowFrame* f = FrameOf(window);
  if (!f || !IsMenu(f->menu)) return -1;
  POINT p{screen.x - f->rect.left, screen.y - f->rect.top};
  if (p.y < 0 || p.y >= MenuBarHeight()) return -1;
  return HitItem(menu::LayoutBar(f->menu), p);
}

int MenuBarItemForKey(HWND window, char32_t key) {
  HMENU bar = GetMenu(window);
  if (!IsMenu(bar)) return -1;
  // Mnemonics are stored in upper case, so 'f' must become 'F' to match.
  if (key >= U'a' && key <= U'z') key -= 32;
  for (size_t i = 0; i < bar->items.size(); ++i)
    if (menu::ParseMenuText(bar->items[i].text).mnemonic == key) return static_cast<int>(i);
  return -1;
}

void RunMenuBarLoop(HWND window, int item, bool open) {
  HMENU bar = GetMenu(window);
  if (!IsMenu(bar)) return;
  MenuLoop loop(window, bar);
  loop.Run(item, open);
  // Posted rather than sent, so the command runs from the window's queue after this loop has gone.
  if (loop.chosen()) PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(loop.command()), 0), 0);
}

}  // namespace platform

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*) {
  platform::WindowFrame* f = platform::FrameOf(window);
  if (!f || !IsMenu(menu)) return 0;
  platform::MenuLoop loop(window, nullptr);
  loop.RunPopup(menu, POINT{x - f->rect.left, y - f->rect.top}, (flags & TPM_CENTERALIGN) != 0);
  if (!loop.chosen()) return 0;
  // With TPM_RETURNCMD the id is the answer and nothing is posted; 0 means that nothing was
  // chosen, so commands used this way need other ids.
  if (flags & TPM_RETURNCMD) return static_cast<int>(loop.command());
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(loop.command()), 0), 0);
  return TRUE;
}
