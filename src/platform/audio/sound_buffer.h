// One buffer of the sound device, with the contract callers know from DirectSound: PCM
// bytes (8 or 16 bits, mono or stereo, any rate) that play once or loop, a volume in
// hundredths of a decibel, a pan, a frequency, a play cursor that stays where Stop left
// it, a status, and Lock/Unlock of a ring region for streaming. The primary buffer only
// carries the output format.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

namespace platform {

class SoundMixer;

class SoundBuffer {
 public:
  // A secondary buffer of `bytes` zero bytes in `format` (already validated by the device).
  SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const PCMWAVEFORMAT& format, DWORD bytes);
  // The primary buffer.
  explicit SoundBuffer(std::shared_ptr<SoundMixer> mixer);
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  HRESULT GetCaps(DSBCAPS* caps) const;
  // With a null format only the size needed is written.
  HRESULT GetFormat(PCMWAVEFORMAT* format, DWORD size, DWORD* written) const;
  // Primary buffer only.
  HRESULT SetFormat(const PCMWAVEFORMAT* format);
  HRESULT GetStatus(DWORD* status) const;
  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) const;
  HRESULT SetCurrentPosition(DWORD position);
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
  HRESULT Stop();
  HRESULT SetVolume(LONG volume);
  HRESULT GetVolume(LONG* volume) const;
  HRESULT SetPan(LONG pan);
  HRESULT GetPan(LONG* pan) const;
  HRESULT SetFrequency(DWORD frequency);
  HRESULT GetFrequency(DWORD* frequency) const;
  // Up to two regions of a ring starting at `offset` (or the write cursor, or the whole
  // buffer); the caller writes them and hands them back with Unlock.
  HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second, DWORD* second_bytes,
               DWORD flags);
  HRESULT Unlock(void* first, DWORD first_bytes, void* second, DWORD second_bytes);

 private:
  friend class SoundMixer;
  // Adds this buffer's next `frames` output frames to the stereo accumulator (mixer lock held).
  void MixInto(float* accumulator, int frames);
  void UpdateGains();
  DWORD WriteLead() const;

  std::shared_ptr<SoundMixer> mixer_;
  const bool primary_;
  const DWORD flags_;
  PCMWAVEFORMAT format_;
  std::unique_ptr<std::uint8_t[]> data_;
  const DWORD bytes_;
  const DWORD frames_;

  // Guarded by the mixer's lock.
  bool playing_ = false;
  bool looping_ = false;
  std::uint64_t position_ = 0;  // source frames, 32.32 fixed point
  LONG volume_ = 0;
  LONG pan_ = 0;
  DWORD frequency_ = 0;
  float gain_left_ = 1.0f;
  float gain_right_ = 1.0f;
  // A locked region belongs to its writer: the mixer plays silence there until Unlock.
  bool locked_ = false;
  DWORD locked_from_ = 0;      // first locked frame of the first region
  DWORD locked_to_ = 0;        // end of the first region
  DWORD locked_wrapped_ = 0;   // the second region: frames 0 to this
};

}  // namespace platform
