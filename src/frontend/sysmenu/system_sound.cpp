/*
 * Plays the menus' cues, lets a script function answer an event in place of a cue, and clears
 * stale input from the message queue by draining it and posting back what is to be kept.
 */
#include "frontend/sysmenu/system_sound.h"

#include <vector>

#include <lua.hpp>

#include "core/audio/sound_cache.h"
#include "core/main_window.h"
#include "platform/messages.h"
#include "script/script_stack.h"
#include "script/script_system.h"

void PlaySystemSound(const char* cue) {
  if (cue && *cue) velmora::sound::play(cue, 1.0f, 0.0f, 14);
}

bool CallSystemVoice(const char* event, const char* fallback) {
  ScriptStack* stack = GetScriptStack();
  lua_State* L = stack ? stack->lua.State() : nullptr;
  bool handled = false;
  if (L && event) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "system_voice");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, event);
      if (lua_isfunction(L, -1)) {
        const lua_CFunction handler = stack->lua.Handler();
        // The handler must lie below the function. With an empty stack the table is 1 and the
        // function 2; the insert puts the handler at 2 and the function at 3, so lua_pcall gets 2.
        int base = lua_gettop(L);  // the function
        if (handler) {
          lua_pushcfunction(L, handler);
          lua_insert(L, base);
          ++base;
        }
        const int status = lua_pcall(L, 0, LUA_MULTRET, handler ? base - 1 : 0);
        if (status == 0) {
          if (handler) lua_remove(L, base - 1);
          // A function that returns nothing leaves the table on top: that counts as handled.
          handled = lua_toboolean(L, -1);
        }
      }
    }
    // Drops the table, results or error message, whichever path was taken.
    lua_settop(L, top);
  }
  if (!handled && fallback) PlaySystemSound(fallback);
  return handled;
}

namespace {
void Flush(UINT first, UINT last) {
  std::vector<MSG> keep;
  MSG msg;
  bool quit = false;
  while (PeekMessageA(&msg, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quit = true;
      break;
    }
    if (msg.hwnd == g_mainWindow && msg.message >= first && msg.message <= last) continue;
    keep.push_back(msg);
  }
  // Posting back in the order read keeps the remaining messages in sequence; a quit goes last with
  // its exit code.
  for (const MSG& m : keep) PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}
}  // namespace

void FlushKeyMessages() { Flush(0x0100, 0x0109); }
// The range starts just above WM_MOUSEMOVE (0x0200), so queued moves survive.
void FlushMouseButtonMessages() { Flush(0x0201, 0x020D); }
