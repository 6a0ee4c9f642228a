// The game's own message queue: windows are handles with a procedure; messages are
// posted to the queue or sent straight to the procedure; window timers fire on the
// main thread as WM_TIMER messages, also while the game is paused. A native event
// source (the SDL window backend) feeds input and window events into the queue.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win_types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using UINT_PTR = std::uintptr_t;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
};

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Creates a window handle served by the procedure (no native window behind it;
// the window backend attaches one to the main window). A procedure that answers
// WM_CREATE with -1 refuses the window: it is destroyed again and the result is null.
HWND CreateMessageWindow(const char* name, WNDPROC proc);
// Sends WM_DESTROY, drops the window's timers and pending messages, frees the handle.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
// Replaces the procedure; returns the previous one.
WNDPROC SetWindowProc(HWND window, WNDPROC proc);
LRESULT CallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Thread-safe.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the procedure at once (main thread).
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);

// Blocks until a message is there; 0 for WM_QUIT, 1 otherwise.
BOOL GetMessageA(MSG* msg);
BOOL PeekMessageA(MSG* msg, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// Called for a timer that has one instead of the window procedure (with WM_TIMER, the
// timer's id and the tick time).
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Starts or replaces the timer (window, id); it fires every `milliseconds`, as a WM_TIMER
// message whose lParam carries the timer procedure (null: the window procedure handles it).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND window, UINT_PTR id);

namespace platform {

// The native event source: pumps pending native events into the queue; with a
// positive timeout it first waits up to that long for one. `wake` interrupts a wait
// from another thread.
struct EventSource {
  std::function<void(int timeout_ms)> pump;
  std::function<void()> wake;
};
void SetEventSource(EventSource source);

// Clock used for timers (milliseconds); tests replace it.
void SetTimerClock(std::function<std::uint64_t()> now_ms);

// Called for every window being destroyed, after WM_DESTROY (native backends).
void SetWindowDestroyHook(std::function<void(HWND)> hook);

// The default handling behind DefWindowProcA (the window backend's: system commands,
// the menu bar keys); without one, WM_CLOSE destroys the window and the rest returns 0.
using DefaultProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
void SetDefaultProcedure(DefaultProcedure proc);

// Drops every window, timer and message (tests).
void ResetMessageQueue();

}  // namespace platform
