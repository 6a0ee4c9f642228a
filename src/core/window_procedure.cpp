// The main window's procedure. Stage 1 sees the messages that keep the window and the
// game in step (size, activation, pointer, system commands, private messages); everything
// else goes to the top process and then to stage 2 (painting, closing, keys, menus).
#include <algorithm>

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/process.h"
#include "core/window_host.h"
#include "core/shared_queries.h"
#include "core/window_procedure.h"
#include "core/screen_disguise.h"
#include "platform/clock.h"
#include "platform/dialogs/message_box.h"
#include "platform/key_state.h"
#include "platform/video/cursor.h"

WindowProcedureState& WindowProcState() {
  static WindowProcedureState state;
  return state;
}

void ResetWindowProcedureState() { WindowProcState() = WindowProcedureState{}; }

// The first test matters once the window is gone: both handles can then be null and would compare
// equal.
bool IsMainWindowActive() { return g_mainWindow && WindowProcState().active_window == g_mainWindow; }

namespace {

constexpr WPARAM kLeftButton = 0x0001, kRightButton = 0x0002;

bool Disguised() { return GetWindowHost().ActiveDisguise() != nullptr; }

void OnMouseMove(HWND window, WPARAM keys, LPARAM lParam) {
  WindowHost& host = GetWindowHost();
  if (host.CursorImageApplies()) {
    // The game shows its own cursor image, so the system's must be hidden while the pointer is
    // over the client area.
    SetCursor(nullptr);
    if (host.HardwareCursor()) {
      // The message carries client coordinates, while the device cursor is moved in screen
      // coordinates.
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &p);
      host.ShowDeviceCursor(true);
      host.MoveDeviceCursor(p);
    }
  }
  if (!g_framed) OnFullScreenMouseMove(window, keys, lParam);
}

// 1040: the framed window back to the framed size of the configured client size.
void FixFramedSize(HWND window) {
  if (!g_framed) return;
  // Starts as the client area and grows by frame and menu bar. Its left and top turn negative, so
  // the size is taken from differences.
  RECT wanted{0, 0, ConfiguredClientWidth(), ConfiguredClientHeight()};
  AdjustWindowRectEx(&wanted, kFramedStyle, TRUE, kFramedExStyle);
  RECT now{};
  GetWindowRect(window, &now);
  LONG w = wanted.right - wanted.left, h = wanted.bottom - wanted.top;
  // A size change brings another WM_SIZE, which posts this job again; the comparison is what ends
  // that cycle.
  if (now.right - now.left != w || now.bottom - now.top != h)
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, w, h, SWP_NOMOVE | SWP_FRAMECHANGED);
}

// 1036: give a closing sound time to play, but not while another program is in front.
void Wait(HWND window, WPARAM milliseconds, LPARAM watch_foreground) {
  if (!watch_foreground) {
    Sleep(static_cast<unsigned>(milliseconds));
    return;
  }
  // Rounds up to whole steps of 80 ms: 200 gives 3 rounds, or 240 ms. The foreground window is
  // checked before each one.
  for (WPARAM i = 0; i < (milliseconds + 79) / 80; ++i) {
    if (GetForegroundWindow() != window) break;
    Sleep(80);
  }
}

void RestoreForQuestion(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
}

void QuitNow(HWND window) {
  g_quitting = true;
  // Restoring comes before SaveWindowRect, so the window is no longer minimized or hidden when its
  // rectangle is saved.
  if (g_windowSetUp && g_framed) RestoreForQuestion(window);
  SaveWindowRect();
  ShowWindow(window, SW_HIDE);
  // DestroyWindow sends WM_DESTROY before it returns, and Stage2 then clears g_mainWindow and
  // posts the quit message.
  DestroyWindow(window);
}

void OnClose(HWND window) {
  TDISGUISE* disguise = GetWindowHost().ActiveDisguise();
  // 1 keeps the window open, 2 brings it into view and leaves the decision to RequestQuit, and
  // other values quit at once. Without a disguise the answer is 2.
  int answer = disguise ? disguise->CloseQuery() : 2;
  if (answer == 1) return;
  if (answer == 2) {
    RestoreForQuestion(window);
    GetWindowHost().RequestQuit();
    return;
  }
  QuitNow(window);
}

void ShowBoxForOtherPart(HWND window, LPARAM lParam) {
  // The pointer passes ownership: the record must come from new, and the poster must not touch it
  // after posting, as it is deleted below.
  auto* record = reinterpret_cast<MessageBoxRecord*>(lParam);
  if (!record) return;
  int answer;
  {
    // The inner block ends dialog mode as soon as the box closes, before the answer is acted on.
    DialogModeScope scope;
    answer = MessageBoxA(record->owner, record->text.c_str(), record->caption.c_str(), record->style);
  }
  // Posted rather than calling QuitNow, so the window is destroyed only after this message has
  // been dealt with.
  if (answer == record->quit_result) PostMessageA(window, WM_APP_CLOSE_NOW, 0, 0);
  delete record;
}

void ScreenModeFailure(HWND window, LPARAM fullscreen) {
  int answer;
  {
    DialogModeScope scope;
    answer = GetWindowHost().ShowScreenModeFailureDialog(window, fullscreen == 1);
  }
  if (answer == IDNO) PostMessageA(window, WM_APP_CLOSE_NOW, 0, 0);
}

// Stage 1; true when the message was answered (*result holds the answer).
bool Stage1(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  WindowHost& host = GetWindowHost();
  *result = 0;
  // An active disguise sees messages before anything else; a 0 from its hook ends the message with
  // result 0.
  if (TDISGUISE* disguise = host.ActiveDisguise())
    if (disguise->WindowHook(window, message, wParam, lParam) == 0) return true;
  switch (message) {
    case WM_SIZE:
      if (wParam == SIZE_RESTORED) {
        // The activation change is sent, so it takes effect before WM_SIZE travels on. The size
        // correction is posted, so it runs after the current size change is over.
        SendMessageA(window, WM_APP_ACTIVATION_CHANGE, 1, 0);
        PostMessageA(window, WM_APP_FIX_FRAMED_SIZE, 0, 0);
      } else if (wParam == SIZE_MINIMIZED) {
        SendMessageA(window, WM_APP_ACTIVATION_CHANGE, 0, 0);
      }
      return false;
    case WM_ACTIVATE:
      // The click that brings the window to the front should not also act in the game, so the next
      // button press is dropped.
      if (LOWORD(wParam) == WA_CLICKACTIVE) WindowProcState().swallow_click = true;
      // Deactivation clears the record only if it still names this window, so another window's
      // entry survives.
      if (LOWORD(wParam) != WA_INACTIVE)
        WindowProcState().active_window = window;
      else if (WindowProcState().active_window == window)
        WindowProcState().active_window = nullptr;
      return false;
    case WM_ACTIVATEAPP:
      SendMessageA(window, WM_APP_ACTIVATION_CHANGE, wParam, 0);
      return false;
    case WM_GETMINMAXINFO:
      return true;
    case WM_NCMOUSEMOVE:
      // Over the frame and title bar the device cursor gives way to the normal arrow; OnMouseMove
      // switches back.
      if (host.HardwareCursor()) {
        host.ShowDeviceCursor(false);
        SetCursor(LoadArrowCursor());
      }
      return true;
    case WM_INPUT:
      if (!host.InputDevicesExist()) return false;
      *result = host.OnRawInput(wParam, lParam);
      return true;
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits of wParam internally, so they are masked off before
      // comparing.
      WPARAM command = wParam & 0xFFF0;
      // Swallowing these keeps the screen saver and monitor power-down from starting through this
      // window.
      if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return true;
      // In visible full screen, commands such as SC_MOVE or SC_KEYMENU are swallowed too. Closing
      // and mouse access to the menu must still pass.
      return !g_framed && !IsIconic(window) && IsWindowVisible(window) && command != SC_CLOSE &&
             command != SC_MOUSEMENU;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(window, wParam, lParam);
      return false;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!WindowProcState().swallow_click) return false;
      WindowProcState().swallow_click = false;
      if (host.InputDevicesExist()) host.PollInput();
      return true;
    case WM_ENTERSIZEMOVE:
      FrameState().paused = true;
      return false;
    case WM_EXITSIZEMOVE:
      // An active disguise keeps the game paused, so the end of moving or sizing must not resume
      // it.
      if (!Disguised()) FrameState().paused = false;
      return false;
    case WM_APP_FIX_FRAMED_SIZE: FixFramedSize(window); return true;
    case WM_APP_ACTIVATION_CHANGE: OnActivationChange(window, wParam); return true;
    case WM_APP_START_REACQUIRE_TIMER:
      if (host.InputDevicesExist()) host.StartReacquireTimer();
      return true;
    case WM_APP_MOVIE_EVENT:
      if (host.MoviePlaying()) host.HandleMovieEvents(window);
      return true;
    default:
      return false;
  }
}

LRESULT Stage2(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowHost& host = GetWindowHost();
  auto& frame = FrameState();
  switch (message) {
    case WM_DESTROY:
      g_quitting = true;
      // Cleared here so that IsMainWindowActive and other users of the global do not work with a
      // dead handle.
      if (window == g_mainWindow) g_mainWindow = nullptr;
      PostQuitMessage(0);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint marks the area as painted; without it Windows would keep sending WM_PAINT.
      BeginPaint(window, &paint);
      if (!host.MoviePlaying())
        RunFrameTicks(false);
      else
        host.RepaintMovie(window);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE: OnClose(window); return 0;
    case WM_APP_CLOSE_NOW: QuitNow(window); return 0;
    case WM_KEYDOWN:
      // Pause toggles the pause and drops a step still requested. While a disguise is active, both
      // keys go on to DefWindowProc.
      if (wParam == VK_PAUSE && !Disguised()) {
        frame.step_request = false;
        frame.paused = !frame.paused;
        return 0;
      }
      // Space asks for a step only while the game is paused, and has to lift the pause for it.
      if (wParam == VK_SPACE && frame.paused && !Disguised()) {
        frame.step_request = true;
        frame.paused = false;
        return 0;
      }
      break;
    case WM_KEYUP:
      // Windows reports Print Screen on release only, which is why it is handled here and not
      // under WM_KEYDOWN.
      if (wParam != VK_SNAPSHOT) break;
      // The high bit of GetKeyState means the key is down. Shift is tested first, so Shift with
      // Ctrl writes the state dump.
      if (GetKeyState(VK_SHIFT) & 0x8000) {
        host.WriteStateDump();
        return 0;
      }
      // Goes through WM_COMMAND so that the key and the menu command share the path through
      // OnMenuCommand.
      PostMessageA(window, WM_COMMAND, (GetKeyState(VK_CONTROL) & 0x8000) ? 41006 : 41005, 0);
      break;
    case WM_CHAR: AppendTypedChar(static_cast<char>(wParam)); return 0;
    case WM_COMMAND: return OnMenuCommand(window, wParam, lParam);
    case WM_INITMENUPOPUP: OnInitMenuPopup(reinterpret_cast<HMENU>(wParam)); return 0;
    case WM_ENTERMENULOOP:
      // The menu runs its own message loop. The game pauses and releases the input devices so that
      // mouse and keyboard are free for the menu.
      frame.paused = true;
      host.UnacquireInput();
      DrawMenuBar(window);
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME);
      return 0;
    case WM_EXITMENULOOP:
      if (!Disguised()) frame.paused = false;
      host.PollInput();
      return 0;
    case WM_APP_WAIT: Wait(window, wParam, lParam); return 0;
    case WM_APP_SHOW_MESSAGE_BOX: ShowBoxForOtherPart(window, lParam); return 0;
    case WM_APP_SCREEN_MODE_FAILURE: ScreenModeFailure(window, lParam); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void OnFullScreenMouseMove(HWND window, WPARAM keys, LPARAM lParam) {
  auto& state = WindowProcState();
  // The menu bar is outside the client area, so a move reported here means that the pointer has
  // left the bar.
  if (state.fullscreen_menu_shown) {
    HideFullScreenMenuBar(window);
    return;
  }
  // The screen's top row in client coordinates: where the picture is scaled into a larger
  // mode it lies above the picture, and more than one row of the screen may fall on it.
  POINT top{0, 0};
  RECT screen{};
  if (GetWindowRect(window, &screen)) {
    top = POINT{screen.left, screen.top};
    ScreenToClient(window, &top);
  }
  // With top.y at 0 only y = 0 or less opens the menu. A held button blocks it, so dragging to the
  // edge does not.
  if (GET_Y_LPARAM(lParam) > top.y || (keys & (kLeftButton | kRightButton))) return;
  // Pairs with LeaveDialogMode in HideFullScreenMenuBar; fullscreen_menu_shown keeps the two calls
  // balanced.
  EnterDialogMode();
  GetWindowHost().ShowDeviceCursor(false);
  SetMenu(window, g_mainMenu);
  DrawMenuBar(window);
  state.fullscreen_menu_shown = true;
  RunFrameTicks(false);
}

void HideFullScreenMenuBar(HWND window) {
  auto& state = WindowProcState();
  if (!state.fullscreen_menu_shown) return;
  // Cleared before the calls below, which can send messages back into this procedure and would
  // otherwise get here a second time.
  state.fullscreen_menu_shown = false;
  GetWindowHost().ShowDeviceCursor(true);
  // With a null window there is no menu to remove, but the cursor and dialog mode are still put
  // back.
  if (window) {
    SetMenu(window, nullptr);
    DrawMenuBar(window);
  }
  LeaveDialogMode();
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Messages that Stage1 answers reach neither ObserveMessage nor the top process.
  if (Stage1(window, message, wParam, lParam, &result)) return result;
  GetWindowHost().ObserveMessage(window, message, wParam, lParam);
  // The top process can veto by returning 0, which keeps the message from Stage2. With no process,
  // Stage2 follows directly.
  if (CProcess* top = FindProcess(nullptr))
    if (top->OnWindowMessage(window, message, wParam, lParam) == 0) return 0;
  return Stage2(window, message, wParam, lParam);
}
