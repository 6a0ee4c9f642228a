/*
 * Records the text, names, faces and voices the scenario shows and runs the overlay in which the
 * player scrolls back through them. Pieces gather in one entry under construction, and a commit
 * moves it to the list; while the overlay is open nothing is recorded. HandleBacklogInput, called
 * with the time step, turns mouse, wheel, keys and pad into one code that drives the scroll
 * functions. Opening saves and hides menus and message windows, and closing restores them. The
 * view record outlives the closing so that the fade-out can run.
 */
#include "scenario/backlog.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/cursor.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/pointer_hint.h"
#include "platform/messages.h"
#include "core/movie/ds_movie9.h"
#include "core/process.h"
#include "core/settings.h"
#include "core/view.h"
#include "menu2/select_menu.h"
#include "platform/input/key_codes.h"
#include "scenario/backlog_view.h"
#include "scenario/choice_menu.h"
#include "scenario/click_selection.h"
#include "scenario/enter_cursor.h"
#include "scenario/interface_sound.h"
#include "scenario/message_window.h"
#include "scenario/reader_keys.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"
#include "scenario/voice_player.h"
#include "scenario/voice_volume.h"

namespace {

// Zero must stay free among these codes, because DeriveCode and the switch in HandleBacklogInput
// take it as "no input".
constexpr int kCodeClose = 1;
constexpr int kCodeHome = 199;
constexpr int kCodeUp = 200;
constexpr int kCodePageUp = 201;
constexpr int kCodeEnd = 207;
constexpr int kCodeDown = 208;
constexpr int kCodePageDown = 209;
constexpr int kFunctionConfirm = 4;
constexpr int kFunctionCancel = 5;

// A null view means no overlay. A view whose open flag is false is one that has been closed but
// not yet destroyed, so test both before treating the overlay as active.
struct Backlog {
  std::unique_ptr<BacklogViewState> view;
  std::deque<BacklogEntry> entries;
  BacklogEntry building;
  KeyRepeat repeat;
  bool builtOnce = false;
};

// The entry under construction is prepared on the first call, because Clear reads the style of the
// current message window. The flag is set first so that this happens once.
Backlog& TheBacklog() {
  static Backlog backlog;
  if (!backlog.builtOnce) {
    backlog.builtOnce = true;
    backlog.building.Clear();
  }
  return backlog;
}

// Recording resumes as soon as the overlay is closed, even while its view record still exists for
// the fade.
bool Recording() {
  const Backlog& b = TheBacklog();
  return !(b.view && b.view->open);
}

// An empty line counts as blank. The two-byte blank is tested first and skipped whole, as its
// second byte alone would count as text. With one byte left, compare sees just that byte and does
// not match.
bool BlankLine(const std::string& line) {
  for (std::size_t i = 0; i < line.size();) {
    if (line.compare(i, 2, "\x81\x40") == 0) {
      i += 2;
    } else if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

int Count() { return static_cast<int>(TheBacklog().entries.size()); }
// The first index of the last page of four: 10 entries give 6, and 3 entries give 0.
int NewestFirst() { return std::max(Count() - 4, 0); }

// Fills the four rows with entry indexes, with -1 for an empty row, and pushes short lists to the
// bottom. Two entries with first 0 give -1, -1, 0, 1; ten entries with first 6 give 6, 7, 8, 9.
void RefreshRows(BacklogViewState& v) {
  const int count = Count();
  int filled = std::clamp(count - v.first, 0, 4);
  const int skip = 4 - filled;  // the empty rows come first
  for (int row = 0; row < 4; ++row) v.rows[row] = row < skip ? -1 : v.first + row - skip;
}

// Gives -1 when all four rows are empty, so callers may end up with a highlight of -1.
int FirstFilledRow(const BacklogViewState& v) {
  for (int row = 0; row < 4; ++row)
    if (v.rows[row] >= 0) return row;
  return -1;
}
int LastFilledRow(const BacklogViewState& v) {
  for (int row = 3; row >= 0; --row)
    if (v.rows[row] >= 0) return row;
  return -1;
}

// Places the thumb in proportion to the position: a track length of 200, position 3 and range 10
// put it 60 below the track's top. The range is raised to at least 1 to avoid dividing by zero,
// and the product is taken in 64 bits.
void SetBar(BacklogScrollBarState& bar, int position, int range) {
  if (range < 1) range = 1;
  bar.position = std::clamp(position, 0, range);
  bar.range = range;
  // Before the layout is known, only position and range are stored and the thumb stays where it
  // was.
  if (bar.trackLength <= 0) return;
  const int offset = bar.trackTop + static_cast<int>(static_cast<long long>(bar.trackLength) * bar.position / range);
  const int height = bar.thumbAtZero.bottom - bar.thumbAtZero.top;
  bar.thumb = {bar.thumbAtZero.left, offset, bar.thumbAtZero.right, offset + height};
}

void UpdateControls(BacklogViewState& v) {
  const int count = Count();
  v.up.enabled = v.down.enabled = false;
  // Four entries or fewer fit on one page, so both arrows stay off and the bar is left as it is.
  if (count < 5) return;
  const int m = count - 4;
  const int p = std::clamp(v.first, 0, m);
  v.up.enabled = p > 0;
  v.down.enabled = p < m;
  SetBar(v.bar, p, m);
}

// The index is not clamped here, so callers must pass 0 to NewestFirst(). The highlight is a row
// number and stays put, which means it points at another entry after the move.
void MoveTo(BacklogViewState& v, int first) {
  v.first = first;
  RefreshRows(v);
  UpdateControls(v);
}

bool ChoicesPending() { return IsChoiceShowing() || (CSelectMenu::Active() && !CSelectMenu::AllHidden()); }

// One single step up; false when nothing could move.
bool StepUp(BacklogViewState& v, int kind) {
  // Kind 1 scrolls the list first and moves the highlight only once the oldest entry is reached.
  // Other kinds move the highlight first and scroll from the top row. With first 5 and highlight
  // 2, kind 1 gives first 4, while kind 0 gives highlight 1.
  if ((v.first > 0 && kind == 1) || v.highlight <= 0) {
    if (v.first <= 0) return false;
    MoveTo(v, v.first - 1);
    return true;
  }
  // In a list shorter than a page the rows above are empty, and the highlight must not enter them.
  if (v.rows[v.highlight - 1] < 0) return false;
  --v.highlight;
  return true;
}

// One single step down; false when nothing moved, *closed when it closed the overlay.
bool StepDown(BacklogViewState& v, int kind, bool first, bool* closed) {
  const bool atNewest = v.first >= NewestFirst();
  // The mirror of StepUp: kind 1 moves the highlight only when the list is already at its newest
  // page.
  if ((atNewest || kind != 1) && v.highlight >= 0 && v.highlight < 3 && v.rows[v.highlight + 1] >= 0) {
    ++v.highlight;
    return true;
  }
  if (atNewest) {
    // Only the first step of an input may close the overlay. A page step that runs out halfway
    // therefore stops at the newest entry and leaves the overlay open.
    if (first) {
      CloseBacklog();
      *closed = true;
    }
    return false;
  }
  MoveTo(v, v.first + 1);
  return true;
}

POINT MousePoint(POINT cursor) { return cursor; }

// A choice waits for the pointer: a mouse move at the cursor's place lets it hover again.
void PostPointerMoveToMainWindow() {
  if (!g_mainWindow) return;
  const POINT at = GetCursorPlatform().PointerPosition();
  PostMessageA(g_mainWindow, WM_MOUSEMOVE, 0, static_cast<LPARAM>((at.y & 0xFFFF) << 16 | (at.x & 0xFFFF)));
}

}  // namespace

// Entries.

void BacklogEntry::Clear() {
  name.clear();
  face.clear();
  voices.clear();
  lines.clear();
  lines.reserve(3);
  // The style is taken at the moment of clearing, so an entry without a style of its own looks
  // like the message window of that time.
  style = CurrentMessageWindow().style;
}

void SetBacklogName(const char* name) {
  if (Recording()) TheBacklog().building.name = name ? name : "";
}
void SetBacklogFace(const char* face) {
  if (Recording()) TheBacklog().building.face = face ? face : "";
}
void AddBacklogVoice(const char* voice) {
  if (Recording() && voice) TheBacklog().building.voices.emplace_back(voice);
}
// A null style selects the current message window's style.
void SetBacklogStyle(const LOGFONTA* style) {
  if (Recording()) TheBacklog().building.style = style ? *style : CurrentMessageWindow().style;
}
void AddBacklogLine(const char* text) {
  if (Recording() && text) TheBacklog().building.lines.emplace_back(text);
}

// Moves the entry under construction into the list, or throws it away. A voice alone is enough to
// keep an entry; without one, at least one line must hold more than blanks. The pending entry is
// cleared on each path, so nothing leaks into the next one.
void CommitBacklogEntry() {
  Backlog& b = TheBacklog();
  if (!Recording() || GetSystemFlag(kSystemFlagBacklogRecordingOff)) {
    b.building.Clear();
    return;
  }
  const BacklogEntry& e = b.building;
  const bool blank = std::all_of(e.lines.begin(), e.lines.end(), BlankLine);
  if (e.voices.empty() && (e.lines.empty() || blank)) {
    b.building.Clear();
    return;
  }
  b.entries.emplace_back();
  // Swapping hands the strings over without copying. The Clear that follows then takes a fresh
  // style for the next entry.
  std::swap(b.entries.back(), b.building);
  b.building.Clear();
}

// Adds a finished entry directly and leaves the one under construction alone. Unlike
// CommitBacklogEntry, it does not consult the recording-off flag or drop blank text.
void AddBacklogEntry(const char* line, const char* name, const char* voice, const char* face) {
  if (!Recording()) return;
  BacklogEntry e;
  e.Clear();
  if (line) e.lines.emplace_back(line);
  if (name) e.name = name;
  if (voice && *voice) e.voices.emplace_back(voice);
  if (face) e.face = face;
  TheBacklog().entries.push_back(std::move(e));
}

const std::deque<BacklogEntry>& BacklogEntries() { return TheBacklog().entries; }
const BacklogEntry& BacklogEntryBeingBuilt() { return TheBacklog().building; }

void ResetBacklog() {
  // The view goes first, because its rows are indexes into the entries cleared below.
  DestroyBacklogView();
  Backlog& b = TheBacklog();
  b.building.Clear();
  b.entries.clear();
  b.repeat = KeyRepeat{};
  ReleaseBacklogFonts();
}

namespace {
void DumpEntry(const BacklogEntry& e) {
  LogPrint(" name  : %s", e.name.c_str());
  if (!e.face.empty()) LogPrint(" face  : %s", e.face.c_str());
  for (const std::string& voice : e.voices) LogPrint(" voice : %s", voice.c_str());
  for (std::size_t i = 0; i < e.lines.size(); ++i) LogPrint(i == 0 ? " msg   : %s" : "         %s", e.lines[i].c_str());
}
}  // namespace

void DumpBacklog() {
  const Backlog& b = TheBacklog();
  if (b.entries.empty()) {
    LogPrint("%s", "<none>");
    return;
  }
  // Filled rows sit at the bottom, so a filled last row means there is something to list. The
  // newest entry is printed after the visible rows in either case.
  if (b.view && b.view->open && b.view->rows[3] >= 0) {
    for (int row = 0; row < 4; ++row) {
      if (b.view->rows[row] < 0) continue;
      LogPrint("<back %d>", row);
      DumpEntry(b.entries[b.view->rows[row]]);
    }
    LogPrint("%s", "<new>");
  }
  DumpEntry(b.entries.back());
}

// The overlay.

BacklogViewState* BacklogViewRecord() { return TheBacklog().view.get(); }

// Returns null for a missing view, a row outside 0 to 3, an empty row or an index past the list.
// The pointer survives entries being appended to the deque, but not ResetBacklog.
const BacklogEntry* BacklogRowEntry(int row) {
  const BacklogViewState* v = BacklogViewRecord();
  if (!v || row < 0 || row > 3 || v->rows[row] < 0 || v->rows[row] >= Count()) return nullptr;
  return &TheBacklog().entries[v->rows[row]];
}

// The fade counts down from 0.2 to 0. At 0.05, t is 0.25, so an opening overlay is 0.75 opaque and
// a closing one 0.25.
double BacklogAlpha(const BacklogViewState& v) {
  const double t = std::clamp(v.fade / 0.2, 0.0, 1.0);
  return v.open ? 1.0 - t : t;
}

void LayoutBacklogControls(BacklogViewState& v, int w, int g) {
  const RECT view = CurrentView().rect;
  v.up.isUp = true;
  v.up.rect = {view.right - w / 2, view.top, view.right, view.top + g / 2};
  v.down.rect = {view.right - w / 2, view.bottom - g / 2, view.right, view.bottom};
  BacklogScrollBarState& bar = v.bar;
  bar.enabled = w > 0 && g > 0;
  bar.trackTop = view.top + g / 2;
  // The thumb's own height is subtracted along with both arrows, so this is the thumb's travel and
  // not the visible track. With a view 720 high and g at 40, the travel is 660: the thumb's top
  // runs from 20 to 680 and its bottom ends at 700, where the lower arrow starts.
  bar.trackLength = (view.bottom - view.top) - 3 * g / 2;
  bar.thumbAtZero = {view.right - w / 2, bar.trackTop, view.right, bar.trackTop + g / 2};
  bar.thumb = bar.thumbAtZero;
  bar.track = {view.right - w / 2, bar.trackTop, view.right, bar.trackTop + bar.trackLength + g / 2};
  if (!bar.enabled) v.up.enabled = v.down.enabled = false;
}

void DestroyBacklogView() {
  Backlog& b = TheBacklog();
  if (!b.view) return;
  // The icons are given back before the record that holds their pointers is destroyed.
  for (ISprite*& icon : b.view->icons) ReleaseBacklogIcon(icon);
  b.view.reset();
}

bool BacklogViewExists() { return TheBacklog().view != nullptr; }
bool IsBacklogOpen() { return TheBacklog().view && TheBacklog().view->open; }
bool BacklogHasEntries() { return !TheBacklog().entries.empty(); }

// Refuses only when the overlay is already open; whether opening is allowed must be checked by the
// caller. A closed view that is still fading is replaced.
bool OpenBacklogAt(bool oldest) {
  Backlog& b = TheBacklog();
  if (b.view && b.view->open) return false;
  DestroyBacklogView();
  ScenarioState& s = Scenario();
  if (AutoModeFlag || SkipModeFlag) {
    s.waitTime = 0;
    s.waitDeadline = 0.0;
    AutoModeFlag = 0;
    // Skip mode may survive here, depending on the setting, which is why the modes are tested
    // again below to pick the display.
    if (!g_Settings.MsgSkipLowCancel) SkipModeFlag = 0;
    RefreshButtons();
    if (AutoModeFlag || SkipModeFlag)
      ShowModeOn();
    else
      ShowModeOff();
  }
  if (HoveredTarget() >= 0) UnhoverTargetGroup();
  ReleaseBacklogFonts();
  b.view = std::make_unique<BacklogViewState>();
  BacklogViewState& v = *b.view;
  v.fade = g_Settings.AdvEffectEnable ? 0.2 : 0.0;
  const SIZE picture = LoadBacklogControls(v);
  // The layout must come before MoveTo, because SetBar places the thumb only when the track length
  // is set.
  LayoutBacklogControls(v, picture.cx, picture.cy);
  if (oldest) {
    MoveTo(v, 0);
    v.highlight = FirstFilledRow(v);
  } else {
    MoveTo(v, NewestFirst());
    v.highlight = LastFilledRow(v);
  }
  s.inputBlockTime = 0.2;
  while (CSelectMenu* active = CSelectMenu::Active()) {
    if (active->flags & kMenuHidden) break;
    // The flag is set before Deactivate, so a menu that is still the active one ends the loop on
    // the next round instead of being listed twice.
    active->flags |= kMenuHidden;
    v.hiddenMenus.push_back(active);
    active->Deactivate();
  }
  UpdateControls(v);
  // Both states must be read before the windows are hidden, since CloseBacklog restores from them.
  v.window0Shown = GetMessageWindow(0).state == 2;
  v.window1Shown = GetMessageWindow(1).state == 2;
  HideMessageWindows(true);
  v.cursorVisible = (s.cursorFlags & 2) != 0;
  SetEnterCursorVisible(false);
  if (g_Settings.VoiceSkip) StopVoices();
  LogPrint("backlog: open at the %s, %d entries", oldest ? "oldest" : "newest", Count());
  return true;
}

void CloseBacklog() {
  Backlog& b = TheBacklog();
  if (!b.view || !b.view->open) return;
  BacklogViewState& v = *b.view;
  // Only the flag changes; the record stays so that BacklogAlpha can fade it out.
  v.open = false;
  ScenarioState& s = Scenario();
  if (v.window0Shown) GetMessageWindow(0).state = 2;
  if (v.window1Shown) GetMessageWindow(1).state = 2;
  SetEnterCursorVisible(v.cursorVisible);
  CSelectMenu* last = nullptr;
  for (CSelectMenu* menu : v.hiddenMenus) {
    // A menu may have gone while the overlay was open, so the stored pointer is checked before it
    // is used.
    if (!CSelectMenu::Exists(menu)) continue;
    menu->flags &= ~kMenuHidden;
    last = menu;
  }
  v.hiddenMenus.clear();
  // The menu hidden last among those that still exist becomes active again.
  if (last) last->Activate();
  s.inputBlockTime = 0.2;
  v.fade = g_Settings.AdvEffectEnable ? 0.2 : 0.0;
  if (IsChoiceShowing() && CSelectMenu::Active() && CSelectMenu::Active()->current < 0 && g_pointerMode != 0)
    PostPointerMoveToMainWindow();
}

bool BacklogMayOpenNow() {
  const ScenarioState& s = Scenario();
  return s.pageWait && CurrentWindowShown() && IsTopProcess("Script") && !IsMoviePlaying() &&
         !IsToplevelMenuOpen() && !GetSystemFlag(kSystemFlagPlayerInputOff) &&
         !GetSystemFlag(kSystemFlagBacklogBlocked) && BacklogHasEntries();
}

bool OpenBacklog() {
  // The command (F5, the LOG button) opens it whenever the scenario is on top, also over a
  // choice (its menu is hidden while the backlog is open); the wheel waits for a page's end.
  if (IsBacklogOpen() || !IsTopProcess("Script") || IsMoviePlaying() || IsToplevelMenuOpen() ||
      GetSystemFlag(kSystemFlagPlayerInputOff) || GetSystemFlag(kSystemFlagBacklogBlocked) || !BacklogHasEntries())
    return false;
  OpenBacklogAt(false);
  PlayInterfaceSound("se001");
  return true;
}

// Returns false when the clamped index equals the current one, which the page steps use to notice
// that they have reached an end.
bool BacklogScrollTo(int first) {
  BacklogViewState* v = BacklogViewRecord();
  if (!v) return false;
  first = std::clamp(first, 0, NewestFirst());
  if (first == v->first) return false;
  MoveTo(*v, first);
  return true;
}

bool BacklogScrollUp(int kind) {
  BacklogViewState* v = BacklogViewRecord();
  if (!v || !v->open) {
    // Opening returns false so that no scroll sound plays; HandleBacklogInput detects the opening
    // itself. Kind 3 opens at the oldest page.
    if (BacklogMayOpenNow()) OpenBacklogAt(kind == 3);
    return false;
  }
  bool moved = false;
  if (kind == 3) {
    const int oldFirst = v->first, oldHighlight = v->highlight;
    MoveTo(*v, 0);
    v->highlight = FirstFilledRow(*v);
    moved = oldFirst != v->first || oldHighlight != v->highlight;
  } else if (kind == 2) {
    // A page step moves by three and keeps one entry in sight: from first 6 (6 to 9) to first 3 (3
    // to 6). At the top, it moves the highlight up to three rows instead.
    moved = BacklogScrollTo(v->first - 3);
    if (!moved)
      for (int i = 0; i < 3; ++i) moved = StepUp(*v, 0) || moved;
  } else {
    moved = StepUp(*v, kind);
  }
  if (!moved) return false;
  PlayInterfaceSound("se004");
  return true;
}

bool BacklogScrollDown(int kind) {
  BacklogViewState* v = BacklogViewRecord();
  if (!v || !v->open) return false;
  bool moved = false, closed = false;
  if (kind == 3) {
    const int oldFirst = v->first, oldHighlight = v->highlight;
    MoveTo(*v, NewestFirst());
    v->highlight = LastFilledRow(*v);
    moved = oldFirst != v->first || oldHighlight != v->highlight;
    // Pressing End when already on the newest entry becomes a page step, whose first single step
    // then closes the overlay.
    if (!moved) kind = 2;
  }
  if (kind == 2 && !moved) {
    moved = BacklogScrollTo(v->first + 3);
    if (!moved)
      for (int i = 0; i < 3 && !closed; ++i) moved = StepDown(*v, 0, i == 0, &closed) || moved;
  } else if (kind < 2) {
    moved = StepDown(*v, kind, true, &closed);
  }
  // Closing is reported as no movement, so the scroll sound is not played over the closing sound.
  if (!moved || closed) return false;
  PlayInterfaceSound("se004");
  return true;
}

int RowAtPoint(POINT p) {
  const RECT view = CurrentView().rect;
  if (p.x < view.left || p.x >= view.right - 166 || p.y < view.top || p.y >= view.bottom) return -1;
  const int h = (view.bottom - view.top) / 4;
  if (h <= 0) return -1;
  // The minimum catches the pixels left over by the division: in a view 722 high, rows are 180 and
  // y 721 would give row 4.
  return std::min(3, static_cast<int>((p.y - view.top) / h));
}

bool RowHasAudibleVoice(int row) {
  const BacklogEntry* e = BacklogRowEntry(row);
  if (!e) return false;
  for (const std::string& voice : e->voices)
    if (GetVoiceVolume(voice.c_str(), 0) > 0) return true;
  return false;
}

bool ReplayRowVoices(int row) {
  if (!IsBacklogOpen() || IsToplevelMenuOpen() || g_Settings.VoiceMute || row < 0 || row >= 4) return false;
  const BacklogEntry* e = BacklogRowEntry(row);
  if (!e) return false;
  bool any = false;
  // PlayVoice stands on the left of the || so that it runs for each voice, even after one has
  // succeeded.
  for (const std::string& voice : e->voices) any = PlayVoice(voice.c_str()) || any;
  if (any) MarkVoiceHeld();
  return any;
}

namespace {

// The code of the frame's input and whether it is a mouse step or a click on a control.
struct DerivedCode {
  int code = 0;
  bool mouse = false;
  bool click = false;
};

// Later sources overwrite earlier ones, in the order mouse button, wheel, keys, pad. Up and Page
// Up held together give Page Up.
DerivedCode DeriveCode(const BacklogViewState* v, POINT cursor) {
  DerivedCode d;
  ScenarioState& s = Scenario();
  if (GetSystemFlag(kSystemFlagPlayerInputOff)) return d;
  const bool open = v && v->open;
  if (open && MouseHeld(0)) {
    auto over = [&](const RECT& r) { return cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom; };
    int code = 0;
    if (v->up.enabled && over(v->up.rect))
      code = kCodeUp;
    else if (v->down.enabled && over(v->down.rect))
      code = kCodeDown;
    else if (v->bar.enabled && over(v->bar.track) && !over(v->bar.thumb))
      code = cursor.y < v->bar.thumb.top ? kCodePageUp : kCodePageDown;
    if (code) {
      // The click flag is set only in the frame of the press. Holding the button repeats the code
      // without the flag, so the sound for a click that moved nothing does not repeat.
      d = {code, true, MouseTriggered(0)};
    }
  }
  // Downward wheel steps count only while the overlay is open and the wheel is not blocked. Upward
  // steps are also taken when it is closed, which is how the wheel opens it.
  if (open && s.wheelAccumulator < -WheelThreshold() && s.wheelBlockTime <= 0.0 && WheelThreshold() > 0) {
    d = {kCodeDown, true, false};
    s.wheelAccumulator = WheelResidual();
  } else if (WheelThreshold() > 0 && s.wheelAccumulator > WheelThreshold()) {
    d = {kCodeUp, true, false};
    s.wheelAccumulator = WheelResidual();
  }
  auto key = [&](int code) { d = {code, false, false}; };
  if (KeyHeld(DIK_UP) || KeyHeld(DIK_NUMPAD8)) key(kCodeUp);
  if (KeyHeld(DIK_DOWN) || KeyHeld(DIK_NUMPAD2)) key(kCodeDown);
  if (KeyHeld(DIK_END)) key(kCodeEnd);
  if (KeyHeld(DIK_HOME)) key(kCodeHome);
  if (KeyHeld(DIK_NEXT)) key(kCodePageDown);
  if (KeyHeld(DIK_PRIOR)) key(kCodePageUp);
  if (open && (KeyTriggered(DIK_ESCAPE) || KeyTriggered(DIK_BACK) || FunctionKeyTriggered(kFunctionCancel) ||
               FunctionPadTriggered(kFunctionCancel)))
    key(kCodeClose);
  if (PadButtonHeld(4) || PadButtonHeld(6)) key(kCodePageUp);
  if (PadButtonHeld(5) || PadButtonHeld(7)) key(kCodePageDown);
  if (PadAxisBeyond(true, -90)) key(kCodeUp);
  if (PadAxisBeyond(true, 90)) key(kCodeDown);
  return d;
}

// A drag of the thumb or a press on the track; true when it gave a new position.
bool StepScrollBar(BacklogViewState& v, POINT cursor, int* position) {
  BacklogScrollBarState& bar = v.bar;
  if (!bar.enabled || bar.range < 1 || bar.trackLength <= 0) return false;
  const bool inThumb = cursor.x >= bar.thumb.left && cursor.x < bar.thumb.right && cursor.y >= bar.thumb.top &&
                       cursor.y < bar.thumb.bottom;
  // The value 0x7FFFFFFF marks that no drag is running. Starting one returns false, but the
  // changed origin already keeps HandleBacklogInput from reading the same press as a click.
  if (bar.dragOrigin == 0x7FFFFFFF) {
    if (!MouseTriggered(0) || !inThumb) return false;
    bar.dragOrigin = bar.thumb.top;
    bar.grabY = cursor.y;
    bar.dragOffset = 0;
    Scenario().buttonsKeyDriven = false;
    return false;
  }
  if (!MouseHeld(0)) {
    bar.dragOrigin = 0x7FFFFFFF;
    return false;
  }
  const int centre = (bar.thumbAtZero.left + bar.thumbAtZero.right) / 2;
  // Moving more than 341 sideways from the bar's centre drops the offset, so the thumb returns to
  // where the drag began until the pointer comes back.
  bar.dragOffset = std::abs(cursor.x - centre) <= 341 ? cursor.y - bar.grabY : 0;
  int top = std::clamp(bar.dragOrigin + bar.dragOffset, bar.trackTop, bar.trackTop + bar.trackLength);
  const int height = bar.thumbAtZero.bottom - bar.thumbAtZero.top;
  bar.thumb.top = top;
  bar.thumb.bottom = top + height;
  const long long scaled = static_cast<long long>(top - bar.trackTop) * bar.range;
  // Rounds to the nearest position. With a track length of 660 and range 6, a thumb 200 below the
  // top gives (2400 + 660) / 1320, which is 2.
  const int p = static_cast<int>((2 * scaled + bar.trackLength) / (2 * bar.trackLength));
  if (p == bar.position) return false;
  bar.position = p;
  *position = p;
  return true;
}

}  // namespace

void HandleBacklogInput(POINT cursor, double step, bool* handled) {
  Backlog& b = TheBacklog();
  BacklogViewState* v = b.view.get();
  // The fade runs down before the early return, so that a closed overlay also finishes fading.
  if (v) v->fade = std::max(0.0, v->fade - step);
  const bool open = v && v->open;
  if (*handled || IsToplevelMenuOpen() || (!open && (!BacklogMayOpenNow() || ChoicesPending()))) {
    // The repeat state is dropped while input is refused, so a key held through that time starts
    // afresh.
    b.repeat = KeyRepeat{};
    return;
  }
  const bool wasOpen = open;
  bool clickMovedNothing = false;
  int position = 0;
  if (open && StepScrollBar(*v, cursor, &position)) {
    BacklogScrollTo(position);
  } else if (!open || v->bar.dragOrigin == 0x7FFFFFFF) {
    const DerivedCode d = DeriveCode(v, cursor);
    const int code = b.repeat.Step(step, d.code);
    bool moved = false;
    switch (code) {
      case kCodeClose: CloseBacklog(); break;
      case kCodeHome: moved = BacklogScrollUp(3); break;
      case kCodeUp: moved = BacklogScrollUp(d.mouse ? 1 : 0); break;
      case kCodePageUp: moved = BacklogScrollUp(2); break;
      case kCodeEnd: moved = BacklogScrollDown(3); break;
      case kCodeDown: moved = BacklogScrollDown(d.mouse ? 1 : 0); break;
      case kCodePageDown: moved = BacklogScrollDown(2); break;
      default: break;
    }
    clickMovedNothing = code != 0 && d.click && !moved;
  }
  // The view is fetched again because the scroll calls may have created a new record.
  v = b.view.get();
  const bool nowOpen = v && v->open;
  if (wasOpen && !nowOpen) {
    PlayInterfaceSound("se002");
    *handled = true;
    Scenario().wheelBlockTime = 0.5;
    return;
  }
  if ((!wasOpen && nowOpen) || clickMovedNothing) PlayInterfaceSound("se001");
  if (!nowOpen) return;
  const POINT p = MousePoint(cursor);
  // The highlight follows the pointer only on movement or a click, so a resting mouse does not
  // undo a choice made with the keys.
  const bool mouseMoved = p.x != v->lastMouse.x || p.y != v->lastMouse.y;
  v->lastMouse = p;
  const int row = RowAtPoint(p);
  if ((mouseMoved || MouseTriggered(0)) && row >= 0 && row != v->highlight && v->rows[row] >= 0 && wasOpen) {
    v->highlight = row;
    PlayInterfaceSound("se004");
  }
  if (MouseTriggered(0) || KeyTriggered(DIK_RETURN) || KeyTriggered(DIK_NUMPADENTER) ||
      FunctionKeyTriggered(kFunctionConfirm) || PadButtonTriggered(0) || PadButtonTriggered(3)) {
    // The test on wasOpen keeps the input that opened the overlay from also replaying a voice.
    if (wasOpen) ReplayRowVoices(v->highlight);
    if (wasOpen) *handled = true;
  }
}

// Returns a snapshot, with defaults when there is no view. The row pointers lead into the live
// list and must not be kept across ResetBacklog.
BacklogViewInfo BacklogView() {
  BacklogViewInfo info;
  const BacklogViewState* v = BacklogViewRecord();
  if (!v) return info;
  info.exists = true;
  info.open = v->open;
  info.first = v->first;
  info.highlight = v->highlight;
  for (int row = 0; row < 4; ++row) info.rows[row] = BacklogRowEntry(row);
  info.upEnabled = v->up.enabled;
  info.downEnabled = v->down.enabled;
  info.barEnabled = v->bar.enabled;
  info.barPosition = v->bar.position;
  info.barRange = v->bar.range;
  info.fade = v->fade;
  return info;
}

RECT BacklogThumbRect() {
  const BacklogViewState* v = BacklogViewRecord();
  return v ? v->bar.thumb : RECT{0, 0, 0, 0};
}
