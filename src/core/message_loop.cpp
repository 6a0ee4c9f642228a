#include "core/message_loop.h"

#include "core/frame_tick.h"

namespace {
long g_ticks = 0;
}

long MessageLoopTicks() { return g_ticks; }

bool RunMessageLoop(const MessageLoopHooks& hooks) {
  g_ticks = 0;
  MSG msg;
  for (;;) {
    if (hooks.frame_limit >= 0 && g_ticks >= hooks.frame_limit) return true;
    if (hooks.each_turn) hooks.each_turn();
    bool tick = false;
    const bool automated = hooks.frame_limit >= 0;
    if ((!FrameState().paused || automated) && !PeekMessageA(&msg, PM_NOREMOVE)) {
      tick = true;
    } else {
      BOOL got = GetMessageA(&msg);
      if (got == 0) return true;
      if (got < 0) return false;
      if (!hooks.translate_accelerator || !hooks.translate_accelerator(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      tick = hooks.take_input_changed && hooks.take_input_changed();
    }
    if (tick) {
      FrameTick(true);
      ++g_ticks;
      auto& s = FrameState();
      if (s.second_tick) {
        s.second_tick = false;
        FrameTick(true);
      }
    }
  }
}
