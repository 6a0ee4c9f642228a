/*
 * Opens the output device and makes the sounds that play on it. Create publishes a device only
 * once it is fully set up; from then on CreateBuffer builds each sound, enters it in the list
 * under SoundLock and hands it over with one reference, while CreateWaveBuffer decodes a file
 * first and passes the samples on. The list holds plain pointers, so a sound must leave it through
 * DSSound::Destroy before its memory is freed.
 */
#include "core/audio/direct_sound.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/audio/sound_decode.h"
#include "core/audio/sound_driver_info.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/result_names.h"
#include "platform/local_memory.h"
#include "platform/result_codes.h"

DirectSound* g_directSound = nullptr;

// Recursive because DestroyAllSounds holds it while each sound's Destroy takes it again.
std::recursive_mutex& SoundLock() {
  static std::recursive_mutex lock;
  return lock;
}

HRESULT DirectSound::Create() {
  if (g_directSound) {
    Destroy(g_directSound);
    g_directSound = nullptr;
  }
  auto* d = new (std::nothrow) DirectSound;
  if (!d) return E_OUTOFMEMORY;
  HRESULT hr = d->Initialize(g_mainWindow);
  if (FAILED(hr)) {
    Destroy(d);
    return hr;
  }
  g_directSound = d;
  return hr;
}

HRESULT DirectSound::Initialize(HWND w) {
  SoundDriverList.clear();
  GUID chosen;
  for (const auto& entry : platform::EnumerateSoundDrivers())
    if (!EnumerateSoundDriver(entry, &chosen)) break;
  driver = chosen;
  window = w;
  HRESULT hr = platform::CreateSoundDevice(driver, &device);
  // Each step runs only if the ones before succeeded, so `hr` keeps the first failure for the log.
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(w, DSSCL_PRIORITY);
  if (SUCCEEDED(hr)) {
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    hr = device->CreateSoundBuffer(desc, &primary);
  }
  if (SUCCEEDED(hr)) {
    // One frame is 2 channels of 16 bits, 4 bytes, and 44100 frames make 176400 bytes per second.
    PCMWAVEFORMAT f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16};
    hr = primary->SetFormat(&f);
  }
  if (FAILED(hr)) LogPrint("%s: %s", "DirectSound::Initialize", ResultName(hr));
  return hr;
}

void DirectSound::Destroy(DirectSound* d) {
  if (!d) return;
  d->DestroyAllSounds();
  d->primary.reset();
  d->device.reset();
  delete d;
}

void DirectSound::DestroyAllSounds() {
  std::lock_guard lock(SoundLock());
  // The loop ends because Destroy takes the sound off the front of the list. Reference counts are
  // not consulted, so pointers held elsewhere are dead afterwards.
  while (!sounds.empty()) {
    DSSound* s = sounds.front();
    s->Destroy();
    delete s;
  }
}

HRESULT DirectSound::CreateBuffer(DSSound** out, DWORD flags, const PCMWAVEFORMAT* format, const void* data,
                                  DWORD bytes) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard lock(SoundLock());
  if (!device) return E_FAIL;
  auto* s = new (std::nothrow) DSSound;
  if (!s) return E_OUTOFMEMORY;
  s->references = 1;  // the local reference, dropped below
  DSBUFFERDESC desc;
  desc.dwFlags = flags | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = format;
  std::shared_ptr<platform::SoundBuffer> made;
  HRESULT hr = device->CreateSoundBuffer(desc, &made);
  // A device that refuses the buffer gets a second request without global focus.
  if (FAILED(hr)) {
    desc.dwFlags &= ~DSBCAPS_GLOBALFOCUS;
    hr = device->CreateSoundBuffer(desc, &made);
  }
  if (SUCCEEDED(hr) && data) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = made->Lock(0, bytes, &p1, &n1, &p2, &n2, 0);
    if (SUCCEEDED(hr)) {
      // The lock may hand out the range in two pieces; the second goes on in the data where the
      // first stopped.
      std::memcpy(p1, data, n1);
      if (p2) std::memcpy(p2, static_cast<const std::uint8_t*>(data) + n1, n2);
      made->Unlock(p1, n1, p2, n2);
    }
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "DirectSound::CreateBuffer", ResultName(hr));
    s->Release();
    return hr;
  }
  s->buffer = std::move(made);
  sounds.push_back(s);
  // The sound's timer ids are computed from this index, so each sound takes a new one.
  s->index = next_index++;
  s->owner = this;
  // The count goes to 2 here and back to 1 at the end, which is the caller's reference. On the
  // failure path above, the same Release drops it to 0 and deletes the sound.
  s->AddRef();
  s->creation_flags = flags;
  s->buffer->SetVolume(master);
  *out = s;
  s->Release();
  return S_OK;
}

HRESULT DirectSound::CreateWaveBuffer(const char* path, DSSound** out, DWORD flags, DWORD limit, float gain) {
  if (out) *out = nullptr;
  PCMWAVEFORMAT format{};
  void* data = nullptr;
  DWORD n = DecodeSoundFile(path, &format, &data, limit, gain);
  HRESULT hr = E_FAIL;
  if (n > 0) hr = CreateBuffer(out, flags, &format, data, std::max(limit, n));
  if (FAILED(hr)) LogPrint("%s: %s \"%s\"", "DirectSound::CreateWaveBuffer", ResultName(hr), path ? path : "(NULL)");
  // CreateBuffer has copied the samples by now, so the decoded block is freed on success and
  // failure alike.
  LocalFree(data);
  return hr;
}

DSSound* DirectSound::FindSound(const char* text) {
  if (!text) return nullptr;
  std::lock_guard lock(SoundLock());
  for (DSSound* s : sounds)
    if (s->has_name && s->name == text) return s;
  return nullptr;
}

void DirectSound::SetMasterVolume(LONG m) {
  master = m;
  std::lock_guard lock(SoundLock());
  for (DSSound* s : sounds) {
    if (s->applied_master == m) continue;
    s->applied_master = m;
    // The lowest value wins: a sound at -500 drops to -1200 under a master of -1200 and returns to
    // -500 when the master rises to -200.
    if (s->buffer) s->buffer->SetVolume(std::min({s->volume, m, master}));
  }
}
