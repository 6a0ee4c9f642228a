// Sounds decoded ahead of their first play on a worker thread: the start asks for the few
// sounds its script names while the window and the device are made, and the first decode of
// the same file the same way (the same path and gain, the whole file, into a block of its
// own) takes the result instead of decoding it. A result is taken once and then forgotten:
// these are the start's sounds, not a cache. A decode still running is waited for; one not
// yet started is left to the caller, who decodes it at once. The worker's log lines are kept
// with its result and logged by the call that takes it, so a file that is missing or cannot
// be decoded is reported at the moment and in the words it always was.
#pragma once

#include <cstddef>
#include <string>

#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

// At most this many sounds are asked for ahead at a time.
constexpr std::size_t kMaxPrefetchedSounds = 8;

// Queues the decode of the file `path` (a resolved path) with `gain`; false when that file
// and gain are asked for already, the limit is reached or the prefetch has ended.
bool PrefetchSound(const std::string& path, float gain);
// The prefetched decode of `path` with `gain`, for DecodeSoundFile: true when there was one
// (its lines are logged, *data gets its block or null, *bytes its size, 0 for a failure);
// false when none was asked for or it had not started (the caller decodes it itself).
bool TakePrefetchedSound(const char* path, float gain, PCMWAVEFORMAT* format, void** data, DWORD* bytes);
// Drops the queued decodes and the results not taken, and waits for the one running; later
// requests are refused. Shut-down calls it before the file access goes.
void EndSoundPrefetch();
// Tests: returns once every decode asked for is done; the number asked for and not yet
// taken (queued, running or done); a prefetch that takes requests again after its end.
void WaitForSoundPrefetch();
std::size_t PrefetchedSoundCount();
void RestartSoundPrefetch();
