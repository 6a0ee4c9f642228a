// The timers of the sounds on the owner's window: one-shot clean-up every second, and
// fades, each on an identifier of its own so that a fading one-shot sound is still freed.
#include "core/audio/direct_sound.h"
#include "core/audio/ds_sound.h"

namespace {

// The sound whose timer this is; a timer that has outlived its sound is killed.
template <class Id>
DSSound* TimerSound(HWND window, UINT_PTR id, Id timer_id) {
  if (g_directSound)
    for (DSSound* s : g_directSound->sounds)
      if ((s->*timer_id)() == id) return s;
  KillTimer(window, id);
  return nullptr;
}

bool Stopped(DSSound* s) {
  DWORD status = 0;
  if (!s->buffer || FAILED(s->buffer->GetStatus(&status))) return true;
  return !(status & DSBSTATUS_PLAYING);
}

}  // namespace

void OnSoundDeleteTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  std::lock_guard lock(SoundLock());
  DSSound* s = TimerSound(window, id, &DSSound::CleanupTimerId);
  if (!s) return;
  if (!Stopped(s)) return;
  s->Destroy();
  delete s;
}

void OnSoundReleaseTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  std::lock_guard lock(SoundLock());
  DSSound* s = TimerSound(window, id, &DSSound::CleanupTimerId);
  if (!s) return;
  if (!Stopped(s)) return;
  if (s->Release() > 0) {  // the last reference's destruction kills the timer itself
    KillTimer(window, id);
    s->cleanup_timer_ = false;
  }
}

void OnSoundFadeTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  std::lock_guard lock(SoundLock());
  DSSound* s = TimerSound(window, id, &DSSound::FadeTimerId);
  if (!s) return;
  if (--s->fade_steps_left <= 0) {
    if (s->volume != s->fade_target) {
      s->volume = s->fade_target;
      if (s->buffer) s->buffer->SetVolume(s->EffectiveVolume(s->volume));
    }
    KillTimer(window, id);
    s->fade_timer_ = false;
  } else if (s->volume + s->fade_step != s->volume) {
    s->volume += s->fade_step;
    if (s->buffer) s->buffer->SetVolume(s->EffectiveVolume(s->volume));
  }
}
