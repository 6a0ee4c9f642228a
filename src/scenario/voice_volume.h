// The voice volume of the character that speaks a voice file: what the sound-effect cache
// asks before it plays a voice.
#pragma once

// 0..100: 100 for a name beginning with "_"; 0 while the voice level is 0, for a name
// beginning with "*", or for a character whose voice is switched off; otherwise the
// character's stored setting. `flag` is 0 from the sound-effect cache.
int GetVoiceVolume(const char* name, int flag);
