/*
 * Runs a title screen from two sides: window messages change the indices of the item list, and the
 * per-frame update acts on them. A left click or a right press stores a decided item and sets
 * "Result"; the next update with the title on top calls that item's label. Pad and wheel input
 * joins the same path, because the update turns it into posted key messages for the list's cursor.
 * Drawing lifts the hovered and clicked items above the layers. A called script can replace the
 * global item list, so the list is read again after the call.
 */
#include "frontend/title/title_process.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/cursor.h"
#include "core/frame_tick.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/view.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "frontend/sysmenu/system_sound.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_draw_states.h"
#include "frontend/title/title_entry_menu.h"
#include "frontend/title/title_script_api.h"
#include "graphics/balloon/text_balloon.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "menu2/select_menu.h"
#include "platform/key_state.h"
#include "platform/menu/menu_loop.h"
#include "platform/messages.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"
#include "scenario/game_state.h"
#include "scenario/reader_keys.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_items.h"
#include "core/input/di_application.h"
#include "script/script_files.h"
#include "script/script_vars.h"

CTitleProcess* g_TitleProcess = nullptr;

namespace {

constexpr int kSkipFunction = 6;
constexpr int kPreviousPageResult = 1001, kNextPageResult = 1002;

// Lives outside the process object, so a stick still held when a new title starts goes on
// repeating instead of getting the first delay again.
TitlePadRepeat g_padRepeat;
// Cleared at the start of Update and set by DrawTitleOnce; it tells the last step of Update that
// this frame's picture was already made.
bool g_drawn = false;

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

POINT PointerInClient() {
  POINT p{};
  GetCursorPos(&p);
  if (g_mainWindow) ScreenToClient(g_mainWindow, &p);
  return p;
}

void RefreshPointer() {
  POINT p{};
  // Written back only when it could be read: the zeroed point would throw the pointer into the
  // screen's corner.
  if (GetCursorPos(&p)) SetCursorPos(p.x, p.y);
}

// The File menu's load list as a pop-up centred under the pointer; a slot chosen there is
// the window's load command.
void ShowLoadListAtPointer() {
  if (!g_mainWindow || !g_mainMenu) return;
  UpdateSaveSlotMenu(g_mainMenu);
  HMENU file = GetSubMenu(g_mainMenu, 0);
  HMENU loads = file ? GetSubMenu(file, 0) : nullptr;
  if (!loads) return;
  POINT at{};
  GetCursorPos(&at);
  // The scope lasts until the function returns and so covers the whole run of TrackPopupMenu,
  // which comes back only when the pop-up has closed. The choice reaches g_mainWindow as
  // WM_COMMAND.
  DialogModeScope scope;
  TrackPopupMenu(loads, TPM_CENTERALIGN, at.x, at.y, 0, g_mainWindow, nullptr);
}

void DrawEffectLayer(IDirect3DDevice9* d) {
  g_effectView.Update();
  ApplyEffectLights();
  // Effects add their light to the layers already drawn; the last line puts the usual alpha
  // blending back, also when there was no effect to draw.
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  if (g_effectList.Count() > 0) {
    D3DXMATRIX world;
    // The world matrix is kept and restored around the effects, so that layers 8 to 15 are not
    // drawn with one an effect left behind.
    const bool saved = SUCCEEDED(d->GetTransform(D3DTS_WORLD, &world));
    DrawEffects(0, 0xFFFFFFFFu);
    if (saved) d->SetTransform(D3DTS_WORLD, &world);
    SetFrontEnd2DStates(d);
  }
  d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

bool HasPicture(const TitleItem& item, int k) { return item.textures[k] != nullptr; }

void DrawTitleLayers() {
  IDirect3DDevice9* d = AppDevice();
  TitleItemList* list = g_TitleItemList;
  if (!d) return;
  SetFrontEnd2DStates(d);
  D3D_SetRenderTarget(nullptr);
  const ViewState& view = CurrentView();
  const RECT back = D3D_BackBufferRect();
  // When the view does not fill the back buffer, the margins are blackened. This comes before the
  // viewport shrinks to the view, since a Clear without rectangles reaches only the current
  // viewport.
  if (view.rect.left != back.left || view.rect.top != back.top || view.rect.right != back.right ||
      view.rect.bottom != back.bottom)
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  D3D_SetViewportToRect(view.rect);
  if (!list) return;
  const int n = static_cast<int>(list->items.size());
  auto valid = [n](int i) { return i >= 0 && i < n; };
  // An item is lifted only if it has the picture of its state (1 hovered, 2 pressed). A lifted
  // item is skipped in its layer and drawn after layer 15; without that picture it stays in its
  // layer with its normal look.
  const bool hoverLifted = valid(list->hover) && HasPicture(*list->items[list->hover], 1);
  const bool clickLifted = valid(list->clicked) && HasPicture(*list->items[list->clicked], 2);
  for (int layer = 0; layer < 16; ++layer) {
    if (layer == 8) DrawEffectLayer(d);
    for (int i = 0; i < n; ++i) {
      TitleItem& item = *list->items[static_cast<std::size_t>(i)];
      if (item.layer != layer) continue;
      if ((i == list->hover && hoverLifted) || (i == list->clicked && clickLifted)) continue;
      DrawTitleItem(item, 0, 0, list->hoverTime);
    }
  }
  if (hoverLifted && !(list->hover == list->clicked && clickLifted)) {
    // The pulse swings between 0 and 255 about once a second and starts dark at each new hover:
    // 0.1 s gives |sin 0.3| * 255 = 75, and the first peak comes near 0.52 s.
    const int pulse = static_cast<int>(std::lround(std::fabs(std::sin(3.0 * list->hoverTime)) * 255.0));
    DrawTitleItem(*list->items[static_cast<std::size_t>(list->hover)], 1, pulse, list->hoverTime);
  }
  if (clickLifted) DrawTitleItem(*list->items[static_cast<std::size_t>(list->clicked)], 2, 255, list->hoverTime);
}

void DrawTitleOnce() {
  DrawTitleLayers();
  if (g_TitleBalloon) g_TitleBalloon->Draw();
  g_drawn = true;
}

// Posted keys go through the window's queue and meet the same dead time and menu checks in
// OnWindowMessage as typed ones.
void PostKey(int key) {
  if (g_mainWindow) PostMessageA(g_mainWindow, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
}

// Pad stick, wheel and the pad's and mouse's buttons become key messages.
void TranslatePadAndMouse(double dt) {
  TitlePadInput in;
  // Without an input object the pad stays absent, but the wheel below still works.
  if (g_diApp) {
    in.hasPad = g_diApp->pad != nullptr;
    in.x = g_diApp->padState.js.lX;
    in.y = g_diApp->padState.js.lY;
    in.range = g_diApp->axisMaximum;
  }
  in.wheelEnabled = g_Settings.WheelEnable != 0 && WheelThreshold() != 0;
  in.wheel = WheelMovement();
  in.firstDelay = RepeatDelay();
  in.repeatDelay = RepeatInterval();
  for (int key : g_padRepeat.Step(in, dt)) PostKey(key);
  // Buttons joined in one condition give a single key message even when several go down in the
  // same frame.
  if (PadButtonTriggered(0) || PadButtonTriggered(3) || KeyTriggered(0x9C)) PostKey(VK_RETURN);
  if (PadButtonTriggered(1) || PadButtonTriggered(2) || KeyTriggered(0x0E) || KeyTriggered(0x39)) PostKey(VK_ESCAPE);
  if (MouseTriggered(3) || PadButtonTriggered(4) || PadButtonTriggered(6)) PostKey(VK_PRIOR);
  if (MouseTriggered(4) || PadButtonTriggered(5) || PadButtonTriggered(7)) PostKey(VK_NEXT);
}

bool SkipHeld() {
  if (GetAsyncKeyState(VK_CONTROL) & 0x8000) return true;
  return FunctionKeyTriggered(kSkipFunction) || FunctionPadHeld(kSkipFunction);
}

void ClickableHoverFeedback(TitleItemList& list, POINT point) {
  // The range check matters because a stored hover index can outlive the items it was taken from.
  const auto clickable = [&list](int i) {
    return i >= 0 && i < static_cast<int>(list.items.size()) && list.items[static_cast<std::size_t>(i)]->leftResult != -1;
  };
  const bool wasClickable = clickable(list.hover);
  const int oldHover = list.hover;
  UpdateTitleHover(list, point);
  const bool isClickable = clickable(list.hover);
  SetCursorKind(isClickable ? 2 : 1);
  // The sound marks entering a clickable item: moving from item 3 to a clickable item 4 plays it,
  // moving about inside item 4 does not.
  if (isClickable && (!wasClickable || oldHover != list.hover)) PlaySystemSound("se004");
}

}  // namespace

std::vector<int> TitlePadRepeat::Step(const TitlePadInput& in, double dt) {
  // The stick counts from nine tenths of its range, 900 of 1000. The lower bound of 1 keeps a
  // centred stick neutral when the range is 0.
  const long t = std::max(1L, in.range * 9 / 10);
  int step[2] = {0, 0};
  auto arm = [&](int c, int s) {
    step[c] = s;
    // The first key after a rest is followed by the long delay, later ones by the short one: with
    // the defaults 0.25 s, then 0.05 s.
    countdown[c] = first[c] ? in.firstDelay : in.repeatDelay;
    first[c] = false;
  };
  if (countdown[0] == 0) {
    if (!in.hasPad || (in.x > -t && in.x < t))
      first[0] = true;
    else
      arm(0, in.x >= t ? 1 : -1);
  } else {
    // The clamp makes the countdown end at exactly 0, which the test above relies on. With steps
    // of 0.02 s, 0.05 runs 0.03, 0.01, 0, and the next key comes on the fourth update.
    countdown[0] = std::max(0.0, countdown[0] - dt);
  }
  if (countdown[1] == 0) {
    if (in.wheelEnabled && in.wheel != 0)
      arm(1, in.wheel > 0 ? -1 : 1);
    else if (in.hasPad && in.y <= -t)
      arm(1, -1);
    else if (in.hasPad && in.y >= t)
      arm(1, 1);
    else
      first[1] = true;
  } else {
    countdown[1] = std::max(0.0, countdown[1] - dt);
  }
  // Wheel movement leaves no delay behind, so a wheel still turning in the next update can give a
  // key there at once.
  if (in.wheelEnabled && in.wheel != 0) {
    first[1] = true;
    countdown[1] = 0;
  }
  // One key per update: on a diagonal the axis pushed further wins, and a tie goes to the
  // horizontal. With x = 950 and y = -1000 only Up is sent.
  if (step[0] && step[1]) {
    if (std::labs(in.y) > std::labs(in.x))
      step[0] = 0;
    else
      step[1] = 0;
  }
  std::vector<int> keys;
  if (step[0]) keys.push_back(step[0] < 0 ? VK_LEFT : VK_RIGHT);
  if (step[1]) keys.push_back(step[1] < 0 ? VK_UP : VK_DOWN);
  return keys;
}

int TitleItemAt(const TitleItemList& list, POINT point, TitleHit kind) {
  // Walks backwards because later items are drawn over earlier ones. With a click kind, items
  // lacking that result are looked through, so a picture on top does not hide a button from the
  // test.
  for (int i = static_cast<int>(list.items.size()) - 1; i >= 0; --i) {
    const TitleItem& item = *list.items[static_cast<std::size_t>(i)];
    if (kind == TitleHit::Clickable && item.leftResult == -1) continue;
    if (kind == TitleHit::RightClickable && item.rightResult == -1) continue;
    if (Contains(item.rect, point)) return i;
  }
  return -1;
}

bool UpdateTitleHover(TitleItemList& list, POINT point) {
  const int old = list.hover;
  if (list.pressed == -1) {
    list.hover = TitleItemAt(list, point);
  } else {
    // While the left button is held, only the pressed item can be hovered: leaving it clears the
    // hover, returning restores it, and other items stay dark.
    const bool inside = list.pressed < static_cast<int>(list.items.size()) &&
                        Contains(list.items[static_cast<std::size_t>(list.pressed)]->rect, point);
    list.hover = inside ? list.pressed : -1;
  }
  if (list.hover == old) return false;
  list.hoverTime = 0;
  CloseTitleBalloon();
  return true;
}

bool ClickTitleItem(TitleItemList& list, POINT point) {
  const int hit = TitleItemAt(list, point, TitleHit::Clickable);
  if (hit == -1) {
    // Cleared before the hover update, which would otherwise still be tied to the pressed item.
    list.pressed = -1;
    UpdateTitleHover(list, point);
    return false;
  }
  // A release selects only the item the press landed on; letting go over another one moves the
  // hover there and selects nothing. The script is not called here but by CallDecidedTitleItem in
  // a later update.
  const bool selected = list.pressed == hit;
  if (selected) {
    list.clicked = list.decided = hit;
    SetScriptVar("Result", list.items[static_cast<std::size_t>(hit)]->leftResult);
  }
  if (list.hover != hit) {
    list.hoverTime = 0;
    CloseTitleBalloon();
  }
  list.hover = hit;
  list.pressed = -1;
  return selected;
}

void RebuildTitleCursor(TitleItemList& list) {
  list.cursor.ClearTargets();
  for (const auto& item : list.items) {
    if (item->leftResult == -1) continue;
    const int hot = item->leftResult == kPreviousPageResult ? VK_PRIOR
                    : item->leftResult == kNextPageResult   ? VK_NEXT
                                                            : 0;
    list.cursor.AddTarget(item->rect, hot);
  }
  // Comes after the last AddTarget, since neighbours can only be found among the complete set of
  // targets.
  list.cursor.ComputeNeighbours();
}

bool CallDecidedTitleItem(TitleItemList& list) {
  if (list.decided < 0 || list.decided >= static_cast<int>(list.items.size())) return false;
  const TitleItem& item = *list.items[static_cast<std::size_t>(list.decided)];
  // Such an item calls nothing; "Result", set at the click, is its whole answer.
  if (item.label.empty()) return false;
  // The call may replace the item list (a page change): take copies first.
  const std::string script = item.script, label = item.label;
  // Both indices are written before the call, because the list behind this reference may be gone
  // when the script returns.
  list.lastCalled = list.decided;
  list.decided = -1;
  CallScript(ScriptResourcePath(script.c_str()).c_str(), label.c_str());
  return true;
}

CTitleProcess::CTitleProcess() : CProcess("Title"), cursorKindBefore_(g_cursorKind) {}

CTitleProcess::~CTitleProcess() {
  SetCursorKind(cursorKindBefore_);
  CloseTitleBalloon();
  DestroyTitleEntryMenu();
  DestroyTitleItemList();
  // ReleaseTitleProcess has usually cleared the pointer already, and by the time the last
  // reference drops it may name a newer title, which must stay registered.
  if (g_TitleProcess == this) g_TitleProcess = nullptr;
}

bool CTitleProcess::Update(double step) {
  // The dead time and the key repeat run on the plain step; skipping speeds up only the item
  // clock, tweens and effects.
  g_TitleInputDeadTime = std::max(0.0, g_TitleInputDeadTime - step);
  double dt = step;
  if (SkipHeld()) dt *= 10;
  g_drawn = false;
  ApplyTitleUnlockWord();
  TranslatePadAndMouse(step);
  if (g_TitleItemList) {
    g_TitleItemList->hoverTime += dt;
    AdvanceTitleItems(*g_TitleItemList, static_cast<float>(dt));
  }
  g_effectView.Update();
  ApplyEffectLights();
  UpdateEffects(dt);

  // The last picture is captured before the release. Return right after it: this object may
  // already be destroyed.
  if (g_TitleItemList && g_TitleItemList->exit) {
    DrawTitleOnce();
    CaptureToLayer(nullptr, nullptr, 1.0, 1);
    ReleaseTitleProcess();
    return true;
  }
  if (IsTopProcess("Title")) {
    // A decided item goes first, and an entry choice waits for an update without one. The drawing
    // afterwards shows what the script left, including a replaced item list.
    const bool item = g_TitleItemList && CallDecidedTitleItem(*g_TitleItemList);
    const bool entry = !item && DeliverTitleEntryChoice();
    if (item || entry) {
      DrawTitleOnce();
      if (item) CaptureToLayer(nullptr, nullptr, 1.0, 1);
    }
  }
  // Another process now covers the title: it leaves its picture in the capture and goes to rest
  // until ActivateTitleProcess wakes it. The system menu is excepted, so the title keeps running
  // beneath it.
  if (!g_drawn && !IsTopProcess("Title") && !IsTopProcess("SystemMenu")) {
    Draw();
    CaptureToLayer(nullptr, nullptr, 1.0, 1);
    active = visible = false;
  }
  return true;
}

int CTitleProcess::Draw() {
  DrawTitleLayers();
  if (g_TitleBalloon) g_TitleBalloon->Draw();
  return 1;
}

LRESULT CTitleProcess::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (FrameState().dialog_mode || TitleEntryMenuActive()) return 1;
  TitleItemList* list = g_TitleItemList;
  if (!list) return 1;
  // Mouse messages carry their own point: the pointer may have moved on since they were sent.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_KEYDOWN: {
      // Left presses are blocked in the same way below. Releases are not, but a release whose
      // press was dropped finds no pressed item and selects nothing.
      if (g_TitleInputDeadTime > 0) return 1;
      int key = static_cast<int>(wParam);
      if ((key == VK_UP || key == VK_DOWN) && CSelectMenu::Active() != nullptr) return 1;
      if (key == 0x5D) key = VK_ESCAPE;  // the menu key cancels like Escape
      // A key message's lParam holds no point, so the pointer is asked for its present place.
      list->cursor.OnKey(window, PointerInClient(), key);
      return 1;
    }
    case WM_MOUSEMOVE:
      ClickableHoverFeedback(*list, at);
      return 0;
    case WM_LBUTTONDOWN: {
      if (g_TitleInputDeadTime > 0) return 1;
      // The press takes the topmost item of any kind, whereas the release looks for a clickable
      // one; a selection needs both to give the same index.
      const int hit = TitleItemAt(*list, at);
      list->pressed = hit;
      if (hit != -1) list->hover = hit;
      return 0;
    }
    case WM_LBUTTONUP:
      if (ClickTitleItem(*list, at)) PlaySystemSound("se001");
      return 0;
    case WM_RBUTTONDOWN: {
      if (list->rightHeld) return 0;
      const int hit = TitleItemAt(*list, at, TitleHit::RightClickable);
      if (hit != -1) {
        // A right click acts on the press, and clicked stays untouched, so the item is not drawn
        // pressed.
        list->decided = hit;
        SetScriptVar("Result", list->items[static_cast<std::size_t>(hit)]->rightResult);
        PlaySystemSound("se002");
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      // Read before it is cleared, so the release that ends a consumed press does not open the
      // load list.
      const bool consumed = list->rightHeld;
      list->rightHeld = false;
      // A right click that no item answers asks for the window menu's load list.
      if (!consumed && TitleItemAt(*list, at, TitleHit::RightClickable) == -1 && g_mainWindow)
        PostMessageA(g_mainWindow, WM_USER, 0, 0);
      return 0;
    }
    case WM_USER:
      ShowLoadListAtPointer();
      return 0;
    default:
      return 1;
  }
}

void ExecTitleProcess() {
  if (g_TitleProcess) return;
  g_TitleProcess = new CTitleProcess;
  if (g_TitleItemList) {
    SetScriptVar("Result", 0);
    // Items that give the player nothing to pick (their file damaged beyond use) would hold
    // the game on a title that never answers: it is left at once, as a new game leaves it.
    if (!HasPickableTitleItem(*g_TitleItemList)) {
      std::string files;
      for (const std::string& file : g_TitleItemList->files) files += (files.empty() ? "\"" : ", \"") + file + "\"";
      LogPrint("Title: %s: no item can be picked (%zu items); the title is left",
               files.empty() ? "no item file" : files.c_str(), g_TitleItemList->items.size());
      // The first Update sees the flag, captures the picture and releases the process.
      g_TitleItemList->exit = true;
    }
    RefreshPointer();
  }
}

bool HasPickableTitleItem(const TitleItemList& list) {
  for (const auto& item : list.items)
    if (item->leftResult != -1 || item->rightResult != -1) return true;
  return false;
}

void ReleaseTitleProcess() {
  CTitleProcess* process = g_TitleProcess;
  // Forgotten before the release, so that code run by the destruction finds no running title.
  g_TitleProcess = nullptr;
  if (process) process->Release();
}

void ActivateTitleProcess() {
  RefreshPointer();
  if (g_TitleProcess) g_TitleProcess->active = g_TitleProcess->visible = true;
  // Keys and left presses arriving in the next tenth of a second are dropped, about six updates at
  // 60 frames a second.
  g_TitleInputDeadTime = 0.1;
  // A pointer the player left outside the window (over a dialog that has gone) lights
  // nothing, though no mouse-move comes to say so.
  RECT client{};
  const POINT at = PointerInClient();
  if (g_TitleItemList && g_mainWindow && GetClientRect(g_mainWindow, &client) && !Contains(client, at))
    ClickableHoverFeedback(*g_TitleItemList, at);
}

void CaptureTitleToLayer() {
  DrawTitleOnce();
  CaptureToLayer("title", nullptr, 1.0, 1);
}
