#include "core/message_loop.h"

#include "core/frame_tick.h"

namespace {
long g_first_tick = 0;
}

long MessageLoopTicks() { return FrameState().ticks - g_first_tick; }

bool RunMessageLoop(const MessageLoopHooks& hooks) {
  g_first_tick = FrameState().ticks;
  MSG msg;
  for (;;) {
    if (hooks.frame_limit >= 0 && MessageLoopTicks() >= hooks.frame_limit) return true;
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
      auto& s = FrameState();
      if (s.second_tick) {
        s.second_tick = false;
        FrameTick(true);
      }
    }
  }
}
