// Sounds decoded ahead of their first play on a worker thread: the start asks for the few
// sounds its script names while the window and the device are made, and the first decode of
// the same file the same way (the same path and gain, the whole file, into a block of its
// own) takes the result instead of decoding it, while the path still names the file that was
// decoded (the same disk file unchanged, or the same archive entry). A result is taken once
// and then forgotten: these are the start's sounds, not a cache. A decode still running is
// waited for; one not yet started is left to the caller, who decodes it at once. The worker's
// log lines are kept with its result and logged by the call that takes it, so a file that is
// missing or cannot be decoded is reported at the moment and in the words it always was.
//
// What is held stays small: at most kSoundPrefetchBudget bytes of PCM in all. A file larger
// than what is left of it is not decoded ahead, and a decode whose PCM would pass it is
// stopped and dropped; such a sound is decoded by its play, as any other. Once the start's
// first page is shown, what it has not taken is let go.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

// At most this many sounds are asked for ahead at a time.
constexpr std::size_t kMaxPrefetchedSounds = 8;
// The PCM the decodes ahead may hold in all: some 47 seconds of CD-quality stereo (the demo's
// opening voice and chime are 44 KB; a spoken line of a few seconds is a few hundred).
constexpr DWORD kSoundPrefetchBudget = 8u << 20;

// Queues the decode of the file `path` (a resolved path) with `gain`; false when that file
// and gain are asked for already, the limit is reached or the prefetch has ended.
bool PrefetchSound(const std::string& path, float gain);
// The prefetched decode of `path` with `gain`, for DecodeSoundFile: true when there was one
// for the file the path names now (its lines are logged, *data gets its block or null,
// *bytes its size, 0 for a failure); false when none was asked for, it had not started, it
// was not held (too large) or the file changed since (the caller decodes it itself).
bool TakePrefetchedSound(const char* path, float gain, PCMWAVEFORMAT* format, void** data, DWORD* bytes);
// The start's first page is shown: the decodes it has not taken are let go (the queued ones
// dropped, the running one stopped, the results freed) and later requests are refused. Does
// not wait for the worker.
void ReleaseSoundPrefetch();
// Stops the running decode and drops the queued ones and the results not taken; returns once
// the worker is gone. Later requests are refused. Shut-down calls it before the file access
// goes.
void EndSoundPrefetch();
// Tests: returns once every decode asked for is done; the number asked for and not yet
// taken (queued, running or done); the PCM bytes held; the results plays have taken so far;
// a prefetch that takes requests again after its end; a hook the worker calls each time its
// decode asks whether to stop, with the flag it then reads (which a release or an end sets).
void WaitForSoundPrefetch();
std::size_t PrefetchedSoundCount();
std::size_t PrefetchedSoundBytes();
std::size_t PrefetchedSoundsTaken();
void RestartSoundPrefetch();
void SetSoundPrefetchStopHook(std::function<void(const std::atomic<bool>& stop)> hook);
