#include "core/message_loop.h"

#include <chrono>
#include <thread>

#include "core/frame_tick.h"
#include "core/frame_times.h"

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
    if (automated && FrameState().paused && !PeekMessageA(&msg, PM_NOREMOVE)) {
      // A paused game does not advance, but a run that ends by itself still counts its
      // frames (a 60th of a second each) so that it ends at its limit.
      ++FrameState().ticks;
      if (hooks.paused_frame) hooks.paused_frame();
      const double asleep = FrameTimesNow();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      NoteFrameWait(asleep, FrameTimesNow());
      continue;
    }
    if (!FrameState().paused && !PeekMessageA(&msg, PM_NOREMOVE)) {
      tick = true;
    } else {
      const double waiting = FrameTimesNow();
      BOOL got = GetMessageA(&msg);
      NoteFrameWait(waiting, FrameTimesNow());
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
