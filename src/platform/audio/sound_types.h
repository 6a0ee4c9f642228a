// The vocabulary of the sound device: the PCM format record, buffer descriptions and
// capabilities, and the flag and limit values that callers and stored data rely on.
#pragma once

#include "platform/win_types.h"

// 16 bytes: format tag, channels, rate, average bytes per second, block alignment, bits.
struct PCMWAVEFORMAT {
  WORD wFormatTag = 0;
  WORD nChannels = 0;
  DWORD nSamplesPerSec = 0;
  // Rate times block alignment: 44100 Hz at 4 bytes gives 176400.
  DWORD nAvgBytesPerSec = 0;
  WORD nBlockAlign = 0;
  WORD wBitsPerSample = 0;
};
// GetFormat copies the record as raw bytes and reports this size.
static_assert(sizeof(PCMWAVEFORMAT) == 16);

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_MPEGLAYER3 = 0x55;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
// GetCaps adds this to whatever flags the buffer was created with.
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
// The frequency, pan and volume flags must be given at creation, or the matching setters and
// getters return DSERR_CONTROLUNAVAIL.
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
// Combined with the playing bit, so a looping buffer reports 5.
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// SetCooperativeLevel checks a range, so these levels must stay consecutive.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr LONG DSBVOLUME_MIN = -10000;
// Zero is full level; volume can only attenuate.
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// Lies outside the range below, so it cannot be mistaken for a rate.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
// Below 2^28, so a frame count shifted left by 32 still fits 64 bits in the mixer.
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

struct DSBUFFERDESC {
  DWORD dwSize = 36;
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwReserved = 0;
  // Must be null for a primary buffer and set for a secondary one, which copies the record.
  const PCMWAVEFORMAT* lpwfxFormat = nullptr;
  GUID guid3DAlgorithm;
};

// 20 bytes.
struct DSBCAPS {
  DWORD dwSize = sizeof(DSBCAPS);
  DWORD dwFlags = 0;
  DWORD dwBufferBytes = 0;
  DWORD dwUnlockTransferRate = 0;
  DWORD dwPlayCpuOverhead = 0;
};
static_assert(sizeof(DSBCAPS) == 20);
