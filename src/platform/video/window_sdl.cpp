// SDL2 backend of the native window and its event source.
#include <SDL2/SDL.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/gtk_session.h"
#include "platform/dialogs/notepad_window.h"
#include "platform/log_sink.h"
#include "platform/menu/menu_loop.h"
#include "platform/text_encoding.h"
#include "platform/video/cursor.h"
#include "platform/video/pointer_picture.h"
#include "platform/video/video_start_error.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"
#include "platform/video/window_native.h"

namespace platform {
namespace {

bool g_video_started = false;
bool g_unattended = false;
std::string g_video_error;  // why InitVideo failed
Uint32 g_wake_event = 0;
std::map<Uint32, HWND> g_by_id;  // SDL window id → handle
std::map<HWND, NativeWindow> g_native;
std::function<void()> g_modal_repaint;
int g_own_dialogs = 0;  // dialogs and boxes of the program's own on the screen

UINT VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

WPARAM MouseKeys() {
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  WPARAM keys = 0;
  if (buttons & SDL_BUTTON_LMASK) keys |= 0x0001;
  if (buttons & SDL_BUTTON_RMASK) keys |= 0x0002;
  if (SDL_GetModState() & KMOD_SHIFT) keys |= 0x0004;
  if (SDL_GetModState() & KMOD_CTRL) keys |= 0x0008;
  if (buttons & SDL_BUTTON_MMASK) keys |= 0x0010;
  return keys;
}

HWND WindowOfEvent(Uint32 window_id) {
  auto it = g_by_id.find(window_id);
  if (it != g_by_id.end()) return it->second;
  return g_by_id.empty() ? nullptr : g_by_id.begin()->second;
}

// Whether the window has the keyboard as far as the events read so far tell.
bool HasKeyboard(HWND hwnd) {
  SDL_Window* focused = SDL_GetKeyboardFocus();
  auto it = g_native.find(hwnd);
  return focused && it != g_native.end() && it->second.sdl == focused;
}

// While a dialog of the program's own is on the screen the focus changes of the game's windows
// are the dialog taking the keyboard and giving it back (or the player clicking between them):
// the windows hear of them, the program stays the active one.
void TakeFocusChangesOfOwnDialog() {
  // Posted once they are out of the queue (a post wakes the event source, which adds to it).
  std::vector<std::pair<HWND, WPARAM>> changes;
  SDL_FilterEvents(
      [](void* taken, SDL_Event* e) -> int {
        if (e->type != SDL_WINDOWEVENT) return 1;
        const bool lost = e->window.event == SDL_WINDOWEVENT_FOCUS_LOST;
        if (!lost && e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED) return 1;
        if (HWND hwnd = WindowOfEvent(e->window.windowID))
          static_cast<std::vector<std::pair<HWND, WPARAM>>*>(taken)->emplace_back(hwnd, lost ? WA_INACTIVE : WA_ACTIVE);
        return 0;
      },
      &changes);
  for (const auto& [hwnd, state] : changes) PostMessageA(hwnd, WM_ACTIVATE, state, 0);
}

// A pointer event at (x, y) in window coordinates: over the menu bar it becomes the
// non-client message with desktop coordinates, elsewhere the client message.
void PostPointer(HWND hwnd, UINT client_message, UINT nc_message, WPARAM keys, int x, int y) {
  WindowFrame* frame = FrameOf(hwnd);
  if (!frame) return;
  NotePointer(frame->rect.left + x, frame->rect.top + y);
  if (frame->menu && y >= 0 && y < MenuBarHeight()) {
    if (nc_message)
      PostMessageA(hwnd, nc_message, HTMENU, MAKELPARAM(frame->rect.left + x, frame->rect.top + y));
    return;
  }
  const POINT client = WindowToClient(hwnd, POINT{x, y});
  PostMessageA(hwnd, client_message, keys, MAKELPARAM(client.x, client.y));
}

// A button went down at (x, y) of the window (its corner, above a menu bar).
void NotePressOf(HWND hwnd, Uint8 sdl_button, int x, int y) {
  WindowFrame* frame = FrameOf(hwnd);
  if (!frame) return;
  int button = -1;
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: button = 0; break;
    case SDL_BUTTON_RIGHT: button = 1; break;
    case SDL_BUTTON_MIDDLE: button = 2; break;
    case SDL_BUTTON_X1: button = 3; break;
    case SDL_BUTTON_X2: button = 4; break;
    default: return;
  }
  NotePress(button, frame->rect.left + x, frame->rect.top + y);
}

void OnWindowEvent(HWND hwnd, const SDL_WindowEvent& e) {
  WindowFrame* frame = FrameOf(hwnd);
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      PostMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
      PostMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      PostMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
      // The program is left only when the keyboard has not come back since (the window
      // manager taking it for a moment and giving it back reads as a loss and a gain).
      if (!HasKeyboard(hwnd)) PostMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (frame) frame->minimized = true;
      PostMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      if (frame && e.event == SDL_WINDOWEVENT_RESTORED) frame->minimized = false;
      if (frame && e.event == SDL_WINDOWEVENT_SIZE_CHANGED && !frame->fullscreen) {
        frame->rect.right = frame->rect.left + e.data1;
        frame->rect.bottom = frame->rect.top + e.data2;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      PostMessageA(hwnd, WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                   MAKELPARAM(rc.right, rc.bottom));
      break;
    }
    case SDL_WINDOWEVENT_MOVED:
      if (frame && !frame->fullscreen) {
        LONG w = frame->rect.right - frame->rect.left, h = frame->rect.bottom - frame->rect.top;
        frame->rect = RECT{e.data1, e.data2, e.data1 + w, e.data2 + h};
      }
      PostMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
      break;
    case SDL_WINDOWEVENT_EXPOSED: RequestPaint(hwnd); break;
    case SDL_WINDOWEVENT_CLOSE:
      // The close box does nothing while the window's own menu greys closing.
      if (!SystemCommandGreyed(hwnd, SC_CLOSE)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      for (auto& [id, hwnd] : g_by_id) PostMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      if (HWND hwnd = WindowOfEvent(e.window.windowID)) OnWindowEvent(hwnd, e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND hwnd = WindowOfEvent(e.key.windowID);
      UINT vk = VirtualKeyOf(e.key.keysym.sym);
      if (!hwnd || vk == 0) break;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU || vk == VK_F10;
      UINT msg = e.type == SDL_KEYDOWN ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      LPARAM lp = static_cast<LPARAM>((e.key.keysym.scancode & 0xFF) << 16) | 1;
      if (e.key.repeat) lp |= static_cast<LPARAM>(1) << 30;
      if (e.type == SDL_KEYUP) lp |= static_cast<LPARAM>(3) << 30;
      if ((e.key.keysym.mod & KMOD_ALT) != 0 || (vk == VK_MENU && e.type == SDL_KEYDOWN))
        lp |= static_cast<LPARAM>(1) << 29;
      PostMessageA(hwnd, msg, vk, lp);
      break;
    }
    case SDL_TEXTINPUT: {
      HWND hwnd = WindowOfEvent(e.text.windowID);
      if (!hwnd) break;
      std::string text = Utf8ToCp932(e.text.text);
      for (unsigned char c : text) PostMessageA(hwnd, WM_CHAR, c, 1);
      break;
    }
    case SDL_MOUSEMOTION:
      if (HWND hwnd = WindowOfEvent(e.motion.windowID))
        PostPointer(hwnd, WM_MOUSEMOVE, WM_NCMOUSEMOVE, MouseKeys(), e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND hwnd = WindowOfEvent(e.button.windowID);
      if (!hwnd) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      UINT msg = 0, nc = 0;
      if (e.button.button == SDL_BUTTON_LEFT) {
        msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        nc = down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP;
      }
      if (e.button.button == SDL_BUTTON_RIGHT) {
        msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        nc = down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP;
      }
      if (e.button.button == SDL_BUTTON_MIDDLE) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      if (down) NotePressOf(hwnd, e.button.button, e.button.x, e.button.y);
      if (msg) PostPointer(hwnd, msg, nc, MouseKeys(), e.button.x, e.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      HWND hwnd = WindowOfEvent(e.wheel.windowID);
      if (!hwnd) break;
      // Wheel messages carry desktop coordinates.
      POINT p;
      GetCursorPos(&p);
      WPARAM wp = (static_cast<WPARAM>(static_cast<WORD>(e.wheel.y * 120)) << 16) | MouseKeys();
      PostMessageA(hwnd, WM_MOUSEWHEEL, wp, MAKELPARAM(p.x, p.y));
      break;
    }
    default:
      break;
  }
}

void PumpEvents(int timeout_ms) {
  SDL_Event e;
  // GTK's events arrive on a connection of their own: with GTK windows open the wait is
  // kept short so that they are handled soon.
  constexpr int kDesktopWindowWaitMs = 10;
  if (GtkEventsHeld() && timeout_ms > kDesktopWindowWaitMs) timeout_ms = kDesktopWindowWaitMs;
  PumpDesktopWindows();
  if (timeout_ms > 0 && SDL_WaitEventTimeout(&e, timeout_ms)) {
    if (e.type != g_wake_event) Translate(e);
  }
  while (SDL_PollEvent(&e))
    if (e.type != g_wake_event) Translate(e);
  SettlePendingPlacements();
}

void Wake() {
  SDL_Event e{};
  e.type = g_wake_event;
  SDL_PushEvent(&e);
}

}  // namespace

NativeWindow* NativeOf(HWND window) {
  auto it = g_native.find(window);
  return it == g_native.end() ? nullptr : &it->second;
}

WindowFrame* FrameOf(HWND window) {
  NativeWindow* native = NativeOf(window);
  return native ? &native->frame : nullptr;
}

std::vector<HWND> FramedWindows() {
  std::vector<HWND> windows;
  for (auto& [hwnd, native] : g_native) windows.push_back(hwnd);
  return windows;
}

constexpr int kVideoStartAttempts = 5;

bool InitVideo() {
  if (g_video_started) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is the window procedure's decision, not a quit of its own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // So is minimising a window in full screen that loses the keyboard: the window procedure
  // minimises it when the program is left, not when a dialog of its own takes the keyboard.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Started again right after a shut-down, SDL's X11 driver refuses to start now and then
  // (about one start in four on Xvfb, never 20 ms later): a refused start is tried again a
  // few times before it counts.
  bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  for (int attempt = 1; !started && attempt < kVideoStartAttempts; ++attempt) {
    SDL_Delay(20);
    started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  if (!started) {
    g_video_error = std::string("no video driver could be opened (") + SDL_GetError() + ")";
    LogLine("SDL_Init: %s", SDL_GetError());
    return false;
  }
  // With a display named but no driver asked for, a window nobody sees is no start: SDL
  // falls back to drawing offscreen when the named display cannot be opened.
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      const char* x11 = SDL_getenv("DISPLAY");
      const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
      g_video_error = "the display \"" + std::string(x11 ? x11 : wayland ? wayland : "") +
                      "\" cannot be opened (for a run without one set SDL_VIDEODRIVER=offscreen)";
      LogLine("SDL_Init: %s", g_video_error.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
  }
  g_wake_event = SDL_RegisterEvents(1);
  g_video_started = true;
  SetEventSource(EventSource{PumpEvents, Wake});
  SetDefaultProcedure(WindowDefaultProcedure);
  SetWindowDestroyHook([](HWND hwnd) {
    auto it = g_native.find(hwnd);
    if (it == g_native.end()) return;
    g_by_id.erase(SDL_GetWindowID(it->second.sdl));
    SDL_DestroyWindow(it->second.sdl);
    ForgetWindowActions(it->second);
    g_native.erase(it);
  });
  return true;
}

const std::string& VideoStartError() { return g_video_error; }

void ShutdownVideo() {
  if (!g_video_started) return;
  SetEventSource(EventSource{});
  SetWindowDestroyHook(nullptr);
  SetDefaultProcedure(nullptr);
  ReleasePointerPictures();
  for (auto& [hwnd, native] : g_native) {
    SDL_DestroyWindow(native.sdl);
    ForgetWindowActions(native);
  }
  g_native.clear();
  g_by_id.clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  g_video_started = false;
}

void SetModalRepaint(std::function<void()> repaint) { g_modal_repaint = std::move(repaint); }

void RepaintExposedWindows() {
  if (!g_video_started) return;
  SDL_PumpEvents();
  if (g_own_dialogs > 0) TakeFocusChangesOfOwnDialog();
  if (!g_modal_repaint) return;
  bool exposed = false;
  // Only the uncoverings are taken: input and the rest wait for the game's own loop.
  SDL_FilterEvents(
      [](void* flag, SDL_Event* e) -> int {
        if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_EXPOSED) return 1;
        *static_cast<bool*>(flag) = true;
        return 0;
      },
      &exposed);
  if (exposed) g_modal_repaint();
}

HWND BeginOwnDialog() {
  ++g_own_dialogs;
  if (!g_video_started) return nullptr;
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (!focused) return nullptr;
  const auto it = g_by_id.find(SDL_GetWindowID(focused));
  return it == g_by_id.end() ? nullptr : it->second;
}

void EndOwnDialog(HWND had_focus, bool dialog_had_focus) {
  if (g_video_started) {
    // The dialog's taking of the keyboard may not have been read yet.
    SDL_PumpEvents();
    TakeFocusChangesOfOwnDialog();
  }
  if (g_own_dialogs > 0) --g_own_dialogs;
  // The keyboard goes back to the window it came from: a window manager does not always give
  // it back (it may give it to another program's window, or to none).
  auto it = g_native.find(had_focus);
  if (dialog_had_focus && it != g_native.end()) SDL_RaiseWindow(it->second.sdl);
}

void SetUnattendedRun(bool unattended) { g_unattended = unattended; }

bool HasInteractiveDisplay() {
  if (g_unattended) return false;
  const char* driver = g_video_started ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

void GetDesktopSize(int* width, int* height) {
  *width = 1024;
  *height = 576;
  SDL_DisplayMode mode;
  if (g_video_started && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *width = mode.w;
    *height = mode.h;
  }
}

HWND CreateNativeWindow(const char* title, int client_width, int client_height, WNDPROC proc, bool hidden,
                        DWORD style, DWORD ex_style) {
  if (!InitVideo()) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The window holds colour only: the device draws into a back buffer of its own (with its
  // own depth) and copies it here, and a window depth buffer would be memory filled for nothing.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  std::string utf8 = Cp932ToUtf8(title ? title : "");
  SDL_Window* sdl = SDL_CreateWindow(utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, client_width,
                                     client_height, flags);
  if (!sdl) {
    LogLine("CreateWindow: %s", SDL_GetError());
    return nullptr;
  }
  PaintNewAreasBlack(sdl);
  HWND hwnd = CreateMessageWindow(title, proc);
  g_by_id[SDL_GetWindowID(sdl)] = hwnd;
  NativeWindow& native = g_native[hwnd];
  native.sdl = sdl;
  native.frame.style = style;
  native.frame.ex_style = ex_style;
  int x = 0, y = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  native.frame.rect = RECT{x, y, x + client_width, y + client_height};
  if (!hidden) SDL_ShowWindow(sdl);
  return hwnd;
}

void* NativeWindowOf(HWND window) {
  NativeWindow* native = NativeOf(window);
  return native ? native->sdl : nullptr;
}

}  // namespace platform
