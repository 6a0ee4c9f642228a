/*
 * Builds the box as rows of menu cells, text first and buttons after, and turns clicks, letter
 * keys and the space key into one result. The constructor chooses between these cells and the
 * system's native box. Every answer ends in finish(), which closes the box and then calls the
 * handler. The `answered` flag makes later answers harmless, since a reference may keep the object
 * alive after it closes.
 */
#include "frontend/sysmenu/messagebox.h"

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/movie/ds_movie9.h"
#include "core/text_literal.h"
#include "frontend/sysmenu/system_sound.h"
#include "platform/dialogs/message_box.h"
#include "platform/messages.h"

namespace {
constexpr std::uint32_t kTextStyle = 0x1A, kOkTextStyle = 0x02, kButtonStyle = 0x10000;
constexpr std::uint32_t kTextColour = 0xFF7FF4FFu;

struct Shortcut {
  int result;
  unsigned key;
};
// The letters' DirectInput key codes; the space key (0x39) has the ninth state.
constexpr Shortcut kShortcuts[8] = {{IDABORT, 0x1E}, {IDRETRY, 0x13}, {IDIGNORE, 0x17}, {IDYES, 0x15},
                                    {IDNO, 0x31},    {9, 0x23},       {10, 0x14},       {11, 0x2E}};
constexpr unsigned kSpaceKey = 0x39;

bool KeyDown(unsigned key) { return g_diApp && (g_diApp->keys[key] & 0x80) != 0; }
}  // namespace

// A fresh press runs 3, 0, 1, 2, 3. From 4 a key that is already down goes to 1, never 0, so a key
// held while the box opens does not count as pressed.
int NextKeyState(int state, bool down) {
  if (down) return state == 2 || state == 3 ? 0 : 1;
  return state == 0 || state == 1 ? 2 : 3;
}

// Only the low four bits choose the buttons: 0x10000004 gives yes and no. Type 0 has none, because
// the notice is answered by a click or selection anywhere on it.
std::vector<messagebox_button> MessageBoxButtons(UINT type) {
  switch (type & 0xF) {
    case 0: return {};
    case 1: return {{"ＯＫ", IDOK}, {"キャンセル", IDCANCEL}};
    case 2: return {{"中止", IDABORT}, {"再試行", IDRETRY}, {"無視", IDIGNORE}};
    case 3: return {{"はい", IDYES}, {"いいえ", IDNO}, {"キャンセル", IDCANCEL}};
    case 4: return {{"はい", IDYES}, {"いいえ", IDNO}};
    case 5: return {{"再試行", IDRETRY}, {"キャンセル", IDCANCEL}};
    case 6: return {{"キャンセル", IDCANCEL}, {"再実行", 10}, {"続行", 11}};
    default: return {{"ＯＫ", IDOK}};
  }
}

// Type 2 (abort, retry, ignore) falls to the default 0: it has no cancel answer.
int MessageBoxCancelResult(UINT type) {
  switch (type & 0xF) {
    case 0: return IDOK;
    case 1:
    case 5:
    case 6: return IDCANCEL;
    case 3:
    case 4: return IDNO;
    default: return 0;
  }
}

messagebox_t::messagebox_t(bool user_opened, const char* text, const char* caption, UINT type,
                           std::function<void(int)> handler)
    : toplevel_menu_ex(user_opened), on_result(std::move(handler)) {
  const UINT kind = type & 0xF;
  ok_only = kind == 0;
  silent_cancel = (type & 0x10000000u) != 0;
  cancel_is_no = kind == 3 || kind == 4;
  cancel_is_cancel = kind == 1 || kind == 5 || kind == 6;
  menu2::CMenu2& m = *menu_widget;
  if (!g_quitting && !IsMoviePlaying()) {
    m.EnableWrap();
    // Empty or null text becomes one blank, so the box still gets a text cell.
    const std::string all = text && *text ? text : " ";
    std::size_t from = 0;
    // Each CR or LF ends a line and empty pieces are skipped. In "a\r\nb" the piece between CR and
    // LF is empty, so two cells result; blank lines vanish too.
    while (from <= all.size()) {
      std::size_t end = all.find_first_of("\r\n", from);
      if (end == std::string::npos) end = all.size();
      if (end > from) {
        const std::string line = all.substr(from, end - from);
        m.AddCell(ok_only ? MakeCell(kOkTextStyle, line.c_str(), 0xFFFFFFFFu, 0, "")
                          : MakeCell(kTextStyle, line.c_str(), kTextColour, 0, ""));
      }
      from = end + 1;
    }
    if (ok_only) {
      m.wrapColumns = true;
      // A notice does not take the pointer: it stays where the player left it.
      m.CancelPointerPlacement();
      return;
    }
    // The text cells are counted before the buttons are added, so `first` is the row of the first
    // button.
    std::vector<menu2::CMenu2Item>* cells = m.GetCurrentCells();
    const int first = cells ? static_cast<int>(cells->size()) : 0;
    for (const messagebox_button& b : MessageBoxButtons(type))
      m.AddCell(MakeCell(kButtonStyle, Sjis(b.caption), 0xFFFFFFFFu, static_cast<std::uintptr_t>(b.result), ""));
    const int count = cells ? static_cast<int>(cells->size()) : 0;
    const UINT def = type & 0xF00;
    // With two text rows, 0x100 puts the cursor on row 3, the second button. The clamp keeps a
    // default beyond the last button on that button.
    const int shift = def == 0x100 ? 1 : def == 0x200 ? 2 : def == 0x300 ? 3 : 0;
    m.SetCursorRow(std::min(first + shift, count - 1), false);
    return;
  }
  is_native = true;
  m.SetEnabled(false);
  m.visible = false;
  {
    DialogModeScope scope;
    native_result = MessageBoxA(g_mainWindow, text ? text : "", caption ? caption : Sjis("お知らせ"), type);
  }
  // MessageBoxA has already blocked until the answer, but the object is still being constructed
  // and no shared pointer owns it. The posted message lets finish() run later, once the box is on
  // the menu stack.
  if (g_mainWindow) PostMessageA(g_mainWindow, kNativeMessageBoxDone, 0, 0);
}

void messagebox_t::finish(int result) {
  if (answered) return;  // a click answers once, whether the box or the screen saw it first
  answered = true;
  // Pending input is cleared before the handler runs, so the key or click that answered is not
  // left queued for the next menu.
  PollInput();
  FlushKeyMessages();
  FlushMouseButtonMessages();
  if (!silent_cancel && (result == IDCANCEL || result == IDNO)) PlaySystemSound("se002");
  // Closing may drop the last reference to this box. The copied handler and `keep` outlive that,
  // and a handler called after close() may open another box.
  std::function<void(int)> handler = on_result;
  std::shared_ptr<toplevel_menu_t> keep = weak_from_this().lock();
  close(false);
  if (handler) handler(result);
}

void messagebox_t::on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) {
  if (ok_only) {
    finish(IDOK);
    return;
  }
  if (decided) {
    if (is_native) return;
    std::vector<menu2::CMenu2Item>* cells = menu.GetCurrentCells();
    // Text rows carry the value 0, so deciding on one answers nothing.
    const int row = cell ? cell->row : -1;
    if (!cells || row < 0 || row >= static_cast<int>(cells->size())) return;
    const int id = static_cast<int>((*cells)[static_cast<std::size_t>(row)].value);
    if (id != 0) finish(id);
    return;
  }
  // A cancel where neither flag is set leaves the box open.
  if (cancel_is_no)
    finish(IDNO);
  else if (cancel_is_cancel)
    finish(IDCANCEL);
}

bool messagebox_t::on_message(HWND, UINT message, WPARAM, LPARAM) {
  // A box that is not native passes the message on, as it may belong to a native one elsewhere on
  // the stack.
  if (message == kNativeMessageBoxDone) {
    if (!is_native) return true;
    finish(native_result);
    return false;
  }
  if (answered) return true;  // closed; a reference may keep it alive until its caller lets go
  if (ok_only && !is_native && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)) {
    // Older menus under the notice never see the click.
    if (message == WM_LBUTTONDOWN) {
      click_began = true;
    } else if (click_began) {
      finish(IDOK);
    }
    return false;
  }
  if (message != kToplevelFrameUpdate || is_native) return true;
  // All eight states advance before any is acted on. A letter then answers only if a cell carries
  // its result: the yes key does nothing in an OK and cancel box.
  for (int i = 0; i < 8; ++i) key_states[i] = NextKeyState(key_states[i], KeyDown(kShortcuts[i].key));
  std::vector<menu2::CMenu2Item>* cells = menu_widget->GetCurrentCells();
  for (int i = 0; i < 8 && cells; ++i) {
    if (key_states[i] != 0) continue;
    for (const menu2::CMenu2Item& c : *cells)
      if (static_cast<int>(c.value) == kShortcuts[i].result) {
        finish(kShortcuts[i].result);
        return false;
      }
  }
  // Space answers on release, and only if the cursor is still on the row it was pressed on. Moving
  // away in between calls it off, and a space held since the box opened has no row recorded.
  key_states[8] = NextKeyState(key_states[8], KeyDown(kSpaceKey));
  if (key_states[8] == 0) {
    space_row = menu_widget->GetCursor().row;
  } else if (key_states[8] == 2) {
    const int was = space_row;
    space_row = -1;
    const menu2::CMenu2Item* c = CursorCell(*menu_widget);
    if (c && menu_widget->GetCursor().row == was && c->value != 0) {
      finish(static_cast<int>(c->value));
      return false;
    }
  }
  return true;
}

// Also true for the quit question, which derives from this class; the check below tells the two
// apart.
bool IsMessageBoxMenu(const toplevel_menu_t& m) { return dynamic_cast<const messagebox_t*>(&m) != nullptr; }
bool IsEndMessageBoxMenu(const toplevel_menu_t& m) { return dynamic_cast<const end_messagebox_t*>(&m) != nullptr; }
