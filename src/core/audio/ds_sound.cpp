/*
 * Carries one sound from its start to its clean-up, with volume, fades and timing on the way. The
 * Play methods start the buffer and leave the ending to a one-second timer on the owner's window;
 * a last Release, a failed start and the destructor end it directly. These direct endings go
 * through Destroy, which stops the buffer and unlinks the sound under SoundLock. Volumes are
 * attenuations, so the lowest one applies.
 */
#include "core/audio/ds_sound.h"

#include <algorithm>

#include "core/audio/direct_sound.h"
#include "core/log.h"
#include "core/result_names.h"
#include "platform/result_codes.h"

DSSound::~DSSound() {
  // After an earlier Destroy both are null, and the work is not repeated.
  if (buffer || owner) Destroy();
}

LONG DSSound::Release() {
  // The decremented count is kept in a local because the object may be gone by the return.
  LONG n = --references;
  if (n == 0) {
    Destroy();
    delete this;
  }
  return n;
}

void DSSound::Destroy() {
  std::lock_guard lock(SoundLock());
  if (buffer) {
    buffer->Stop();
    buffer.reset();
  }
  name.clear();
  has_name = false;
  if (owner) {
    // The timers are killed while `owner` is still set, since its window is needed for that.
    if (cleanup_timer_) KillTimer(owner->window, CleanupTimerId());
    if (fade_timer_) KillTimer(owner->window, FadeTimerId());
    owner->sounds.remove(this);
    owner = nullptr;
  }
  cleanup_timer_ = fade_timer_ = false;
}

LONG DSSound::EffectiveVolume(LONG v) const {
  v = std::min(v, applied_master);
  if (owner) v = std::min(v, owner->master);
  return v;
}

HRESULT DSSound::SetVolume(LONG attenuation) {
  if (attenuation == volume) return 0;
  // Stored even without a buffer. A new sound already stands at 0, so asking for 0 writes nothing.
  volume = attenuation;
  if (!buffer) return DSERR_INVALIDCALL;
  return buffer->SetVolume(EffectiveVolume(volume));
}

HRESULT DSSound::SetName(const char* text) {
  name.clear();
  has_name = false;
  if (!text) return S_OK;
  try {
    name = text;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Set last, so an empty name still differs from no name and a failed copy leaves the sound
  // unnamed.
  has_name = true;
  return S_OK;
}

HRESULT DSSound::PlayAndDelete() {
  HRESULT hr = buffer ? buffer->Play(0, 0, 0) : DSERR_INVALIDCALL;
  if (FAILED(hr) || !owner) {
    LogPrint("%s: %s", "DSSound::PlayAndDelete", ResultName(FAILED(hr) ? hr : DSERR_INVALIDCALL));
    // The sound is gone after a failed start, yet the result is 0 as on success, so callers must
    // not touch it after this call.
    Destroy();
    delete this;
    return 0;
  }
  SetTimer(owner->window, CleanupTimerId(), 1000, OnSoundDeleteTimer);
  cleanup_timer_ = true;
  return 0;
}

HRESULT DSSound::PlayAndRelease() {
  HRESULT hr = buffer ? buffer->Play(0, 0, 0) : DSERR_INVALIDCALL;
  if (FAILED(hr) || !owner) {
    LogPrint("%s: %s", "DSSound::PlayAndRelease", ResultName(FAILED(hr) ? hr : DSERR_INVALIDCALL));
    // Only one reference is dropped here, so a sound that others still hold lives on.
    Release();
    return 0;
  }
  SetTimer(owner->window, CleanupTimerId(), 1000, OnSoundReleaseTimer);
  cleanup_timer_ = true;
  return 0;
}

UINT_PTR DSSound::FadeVolume(LONG target, DWORD duration_ms) {
  fade_steps_left = 100;
  // The division drops the remainder: from 0 to -1050 the step is -10, and 100 steps reach only
  // -1000. The exact target is therefore kept beside it.
  fade_step = (target - volume) / 100;
  fade_target = target;
  if (!owner) return 0;
  fade_timer_ = true;
  return SetTimer(owner->window, FadeTimerId(), duration_ms / 100, OnSoundFadeTimer);
}

HRESULT DSSound::GetCurrentPosition(DWORD* play) {
  DWORD cursor = 0;
  HRESULT hr = buffer ? buffer->GetCurrentPosition(&cursor, nullptr) : DSERR_INVALIDCALL;
  if (FAILED(hr))
    LogPrint("%s: %s", "DSSound::GetCurrentPosition", ResultName(hr));
  else if (play)
    *play = cursor;
  return 0;
}

namespace {

// The buffer's PCM format and size; false when the format is not PCM.
HRESULT FormatAndSize(platform::SoundBuffer& b, PCMWAVEFORMAT* f, DSBCAPS* caps) {
  DWORD need = 0;
  b.GetFormat(nullptr, 0, &need);
  b.GetFormat(f, need, nullptr);
  if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
  return b.GetCaps(caps);
}

}  // namespace

HRESULT DSSound::GetLength(double* seconds) {
  *seconds = 0;
  if (!buffer) return DSERR_INVALIDCALL;
  PCMWAVEFORMAT f;
  DSBCAPS caps;
  HRESULT hr = FormatAndSize(*buffer, &f, &caps);
  if (FAILED(hr)) return hr;
  *seconds = static_cast<double>(caps.dwBufferBytes) / static_cast<double>(f.nAvgBytesPerSec);
  return S_OK;
}

HRESULT DSSound::GetRemainingTime(double* seconds) {
  *seconds = 0;
  if (!buffer) return DSERR_INVALIDCALL;
  DWORD status = 0;
  if (SUCCEEDED(buffer->GetStatus(&status))) {
    // A sound that is not playing reports its whole length, not 0.
    if (!(status & DSBSTATUS_PLAYING)) return GetLength(seconds);
    if (status & DSBSTATUS_LOOPING) return MakeHResult(0x80000000u);  // a looping sound has no end
  }
  // GetCurrentPosition returns 0 even on failure, so an unchanged marker is the only sign that the
  // cursor was not read.
  constexpr DWORD kUnread = 0xFFFFFFFFu;
  DWORD play = kUnread;
  GetCurrentPosition(&play);
  if (play == kUnread) return GetLength(seconds);
  PCMWAVEFORMAT f;
  DSBCAPS caps;
  HRESULT hr = FormatAndSize(*buffer, &f, &caps);
  if (FAILED(hr)) return hr;
  // Subtracted as doubles, because an unsigned difference would wrap if the cursor lay past the
  // size.
  double left = (static_cast<double>(caps.dwBufferBytes) - static_cast<double>(play)) /
                static_cast<double>(f.nAvgBytesPerSec);
  *seconds = std::max(0.0, left);
  return S_OK;
}
