/*
 * Holds the state of one buffer and checks callers' arguments before changing it under the mixer's
 * mutex, which SoundMixer::Render also holds, so a render sees a change whole or not at all.
 * Secondary buffers enter the mixer's list when built and leave it when destroyed; primary ones
 * never do. Positions are kept in frames inside and converted to bytes for callers. Lock hands out
 * pointers straight into the sample data and returns without keeping the mutex; only the recorded
 * frame range keeps the mixer off that region until Unlock.
 */
#include "platform/audio/sound_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/audio/sound_mixer.h"
#include "platform/result_codes.h"

namespace platform {

namespace {

// Hundredths of a decibel to a linear factor: -2000 gives 10^-1 = 0.1. The minimum, -10000, gives
// exactly 0 instead of 0.00001.
float DecibelGain(LONG hundredths) {
  if (hundredths <= DSBVOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

}  // namespace

// The block alignment must not be zero. A trailing partial frame is never played: 10 bytes at 4
// per frame make 2 frames.
SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, DWORD flags, const PCMWAVEFORMAT& format,
                         DWORD bytes)
    : mixer_(std::move(mixer)),
      primary_(false),
      flags_(flags),
      format_(format),
      data_(new std::uint8_t[bytes]()),
      bytes_(bytes),
      frames_(bytes / format.nBlockAlign) {
  std::lock_guard lock(mixer_->mutex_);
  // Registered last, since the mixer may call MixInto as soon as the mutex is free.
  mixer_->buffers_.push_back(this);
}

SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer)
    : mixer_(std::move(mixer)), primary_(true), flags_(DSBCAPS_PRIMARYBUFFER), bytes_(0), frames_(0) {
  format_ = PCMWAVEFORMAT{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16};
}

SoundBuffer::~SoundBuffer() {
  if (primary_) return;
  // The list holds raw pointers, so this waits for a running render and removes the buffer before
  // its data is freed.
  std::lock_guard lock(mixer_->mutex_);
  std::erase(mixer_->buffers_, this);
}

HRESULT SoundBuffer::GetCaps(DSBCAPS* caps) const {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
  caps->dwBufferBytes = bytes_;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

// A short size yields just the leading bytes: 14 leaves out wBitsPerSample.
HRESULT SoundBuffer::GetFormat(PCMWAVEFORMAT* format, DWORD size, DWORD* written) const {
  if (!format) {
    if (!written) return DSERR_INVALIDPARAM;
    *written = sizeof(PCMWAVEFORMAT);
    return DS_OK;
  }
  DWORD n = std::min<DWORD>(size, sizeof(PCMWAVEFORMAT));
  std::lock_guard lock(mixer_->mutex_);
  std::memcpy(format, &format_, n);
  if (written) *written = n;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const PCMWAVEFORMAT* format) {
  // A secondary buffer's format is fixed, because frames_, position_ and the locked range are
  // counted in its frames.
  if (!primary_) return DSERR_INVALIDCALL;
  if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
      (format->wBitsPerSample != 8 && format->wBitsPerSample != 16))
    return DSERR_BADFORMAT;
  std::lock_guard lock(mixer_->mutex_);
  format_ = *format;
  return DS_OK;
}

// The mixer clears playing_ when a one-shot sound ends, so polling this detects the end.
HRESULT SoundBuffer::GetStatus(DWORD* status) const {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
  return DS_OK;
}

// At 44100 Hz, 16-bit stereo, this is (441 + 1) * 4 = 1768 bytes. Reads only format_, so it can
// run with the mutex held.
DWORD SoundBuffer::WriteLead() const {
  // About 10 ms ahead of the play cursor: the part the mixer may already have taken.
  return static_cast<DWORD>((format_.nSamplesPerSec / 100 + 1) * format_.nBlockAlign);
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) const {
  if (primary_) return DSERR_PRIOLEVELNEEDED;
  std::lock_guard lock(mixer_->mutex_);
  DWORD p = static_cast<DWORD>(position_ >> 32) * format_.nBlockAlign;
  if (play) *play = p;
  if (write) *write = playing_ ? static_cast<DWORD>((p + WriteLead()) % bytes_) : p;
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
  if (primary_) return DSERR_INVALIDCALL;
  if (position >= bytes_) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  // Rounds down to a whole frame and clears the fraction: byte 7 at 4 per frame becomes frame 1.
  position_ = static_cast<std::uint64_t>(position / format_.nBlockAlign) << 32;
  return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
  if (primary_) return DS_OK;
  std::lock_guard lock(mixer_->mutex_);
  // The cursor is not touched, so playback resumes where it stood; a call during playback changes
  // just the looping.
  playing_ = frames_ > 0;
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT SoundBuffer::Stop() {
  std::lock_guard lock(mixer_->mutex_);
  playing_ = false;
  return DS_OK;
}

// The caller holds the mixer's mutex. Pan weakens only the opposite side: 2000 multiplies the left
// by 0.1 and leaves the right alone, and 10000 silences the left.
void SoundBuffer::UpdateGains() {
  float gain = DecibelGain(volume_);
  gain_left_ = gain * (pan_ > 0 ? DecibelGain(-pan_) : 1.0f);
  gain_right_ = gain * (pan_ < 0 ? DecibelGain(pan_) : 1.0f);
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  volume_ = volume;
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) const {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (!volume) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  pan_ = pan;
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan) const {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (!pan) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  *pan = pan_;
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  // Zero is stored as is and stands for the format's own rate, which GetFrequency and MixInto put
  // in its place.
  frequency_ = frequency;
  return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency) const {
  if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
  if (!frequency) return DSERR_INVALIDPARAM;
  std::lock_guard lock(mixer_->mutex_);
  *frequency = frequency_ ? frequency_ : format_.nSamplesPerSec;
  return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* first_bytes, void** second,
                          DWORD* second_bytes, DWORD flags) {
  if (primary_) return DSERR_PRIOLEVELNEEDED;
  if (!first || !first_bytes) return DSERR_INVALIDPARAM;
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = bytes_;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    // Must run before the mutex is taken below, because GetCurrentPosition locks it too and it is
    // not recursive.
    GetCurrentPosition(nullptr, &offset);
  }
  if (bytes == 0 || bytes > bytes_ || offset >= bytes_) return DSERR_INVALIDPARAM;
  // The part up to the buffer's end: 300 bytes at offset 900 of 1000 give 100 here and 200 from
  // the start.
  DWORD n1 = std::min(bytes, bytes_ - offset);
  {
    std::lock_guard lock(mixer_->mutex_);
    if (locked_) return DSERR_INVALIDCALL;
    const DWORD align = format_.nBlockAlign;
    locked_ = true;
    // The start rounds down and the ends round up, so partly covered frames count as locked. At 4
    // bytes per frame, 5 bytes from offset 6 lock frames 1 and 2, stored as 1 to 3.
    locked_from_ = offset / align;
    locked_to_ = (offset + n1 + align - 1) / align;
    locked_wrapped_ = (bytes - n1 + align - 1) / align;
  }
  *first = data_.get() + offset;
  *first_bytes = n1;
  if (second) *second = n1 < bytes ? data_.get() : nullptr;
  if (second_bytes) *second_bytes = bytes - n1;
  return DS_OK;
}

// The arguments are ignored and both regions are released together. The old range stays behind,
// but the mixer consults it only while locked_ is set.
HRESULT SoundBuffer::Unlock(void* first, DWORD, void*, DWORD) {
  std::lock_guard lock(mixer_->mutex_);
  if (!locked_) return DSERR_INVALIDCALL;
  locked_ = false;
  return DS_OK;
}

}  // namespace platform
