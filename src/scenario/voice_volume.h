// The voice volume of the speaker of a voice file: what the scenario, the backlog and the
// sound-effect cache ask before they play a voice.
#pragma once

// 0..100: 0 for an empty name; 100 for a name beginning with "_"; 0 while the voice level
// is 0, for a name beginning with "*", or for a speaker or group switched off; otherwise the
// speaker's stored volume. With `remember` set the name becomes the speaker's last voice.
int GetVoiceVolume(const char* name, int remember);
