/*
 * Lists the available drivers and turns a driver's GUID into an opened device. CreateSoundDevice
 * maps the GUID to an output kind, builds the device with its mixer, and opens the output.
 * CreateSoundBuffer works only after that and gives each buffer a share of the same mixer, so
 * buffers can outlive the device, though its output no longer drives them.
 */
#include "platform/audio/sound_device.h"

#include "platform/audio/sound_mixer.h"
#include "platform/result_codes.h"

namespace platform {

namespace {

// Driver identities of our own making: one per output kind.
constexpr GUID kSdlDriver{0x56535344, 0x0001, 0x4F55, {0x80, 0x53, 0x44, 0x4C, 0x4F, 0x55, 0x54, 0x31}};
constexpr GUID kSilentDriver{0x56535344, 0x0002, 0x4F55, {0x80, 0x53, 0x49, 0x4C, 0x45, 0x4E, 0x54, 0x31}};
constexpr GUID kManualDriver{0x56535344, 0x0003, 0x4F55, {0x80, 0x4D, 0x41, 0x4E, 0x55, 0x41, 0x4C, 0x31}};

// Packs the version into two words: major 1, minor 2, patch 3 give 0x00010002 and 0x00030000.
SoundDriverEntry Entry(const GUID& guid, const char* description, const char* module, SoundOutputKind kind,
                       const SoundBackendInfo& info) {
  SoundDriverEntry e;
  e.guid = guid;
  e.description = description;
  e.module = module;
  e.version_ms = (info.major << 16) | info.minor;
  e.version_ls = info.patch << 16;
  e.kind = kind;
  return e;
}

}  // namespace

std::vector<SoundDriverEntry> EnumerateSoundDrivers() {
  std::vector<SoundDriverEntry> list;
  // Queried in every mode, because the silent and manual entries carry the backend's version too.
  SoundBackendInfo info = QuerySdlSoundBackend();
  switch (CurrentSoundOutputMode()) {
    case SoundOutputMode::kManual:
      list.push_back(Entry(kManualDriver, "Manual Mixer Output", "manual", SoundOutputKind::kManual, info));
      break;
    case SoundOutputMode::kAuto:
      if (!info.driver.empty())
        list.push_back(Entry(kSdlDriver, "SDL Audio Output", info.driver.c_str(), SoundOutputKind::kSdl, info));
      // In automatic mode the silent entry follows, so the list has an entry even when SDL has no
      // driver.
      [[fallthrough]];
    case SoundOutputMode::kSilent:
      list.push_back(Entry(kSilentDriver, "Silent Output", "silent", SoundOutputKind::kSilent, info));
      break;
  }
  return list;
}

// The alignment must match because the mixer derives the frame size from bits and channels, while
// buffers count frames by nBlockAlign. A mismatch could send the mixer past the data.
bool IsPlayableFormat(const PCMWAVEFORMAT& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

SoundDevice::SoundDevice(SoundOutputKind kind) : kind_(kind), mixer_(std::make_shared<SoundMixer>()) {}

// Ends the output before the other members go; for the silent one this joins its thread.
SoundDevice::~SoundDevice() { output_.reset(); }

HRESULT SoundDevice::Open() {
  // A failed attempt leaves output_ null, so Open may be called again.
  if (output_) return DSERR_ALREADYINITIALIZED;
  output_ = OpenSoundOutput(kind_, mixer_, &description_);
  return output_ ? DS_OK : DSERR_NODRIVER;
}

HRESULT SoundDevice::SetCooperativeLevel(HWND, DWORD level) {
  if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return DS_OK;
}

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>* out) {
  if (!out) return DSERR_INVALIDPARAM;
  // Cleared first, so every later failure leaves the caller with an empty pointer.
  out->reset();
  if (!output_) return DSERR_UNINITIALIZED;
  if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat) return DSERR_INVALIDPARAM;
    *out = std::make_shared<SoundBuffer>(mixer_);
    return DS_OK;
  }
  if (!desc.lpwfxFormat) return DSERR_INVALIDPARAM;
  // Checked before the buffer is built, because its constructor divides by the block alignment.
  if (!IsPlayableFormat(*desc.lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX ||
      desc.dwBufferBytes < desc.lpwfxFormat->nBlockAlign)
    return DSERR_INVALIDPARAM;
  try {
    *out = std::make_shared<SoundBuffer>(mixer_, desc.dwFlags, *desc.lpwfxFormat, desc.dwBufferBytes);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

HRESULT CreateSoundDevice(const GUID& driver, std::unique_ptr<SoundDevice>* out) {
  // The pointer must not be null; a device it already holds is destroyed before the new one opens.
  out->reset();
  SoundOutputKind kind;
  if (driver == kSdlDriver)
    kind = SoundOutputKind::kSdl;
  else if (driver == kSilentDriver)
    kind = SoundOutputKind::kSilent;
  else if (driver == kManualDriver)
    kind = SoundOutputKind::kManual;
  else
    return DSERR_NODRIVER;
  auto device = std::make_unique<SoundDevice>(kind);
  HRESULT hr = device->Open();
  if (FAILED(hr)) return hr;
  *out = std::move(device);
  return DS_OK;
}

}  // namespace platform
