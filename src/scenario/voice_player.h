// Scenario voices: playing voice files by name at their speaker's volume, the list of
// voices now playing, their lengths and fades.
#pragma once

// Decodes the voice a play of `name` would decode ahead, on a worker (sound_prefetch.h).
void PrefetchVoice(const char* name);
// Plays a voice (see the voice settings for the volume). False only when the file could not
// be loaded; a speaker switched off, muted voices or skipping play nothing and give true.
bool PlayVoice(const char* name);
// Releases every voice in the list (which stops it); returns how many there were.
int StopAllVoices();
bool IsVoicePlaying();
// What the reader's flow calls: both stop and release every voice.
void StopVoices();
void ReleaseVoices();
// With a name other than "*": the file's length in seconds when it would play now, else 0.
// With null or "*": the longest remaining play time among the voices now playing.
double GetVoiceTime(const char* name);
// Every voice gets `percent` as its volume and fades to it over `seconds`.
void FadeVoices(int percent, double seconds);
// A new page was shown: the next voice stops the ones still playing first.
void MarkVoicePageShown();
// The voices playing were replayed from the backlog: the next voice stops them first.
void MarkVoiceHeld();
// Set when a voice was started for the current text; cleared by StopAllVoices.
bool VoiceRequested();
// The level (0..10000) the last voice played at.
int CurrentVoiceLevel();
// How many voices the list holds.
int VoiceCount();
