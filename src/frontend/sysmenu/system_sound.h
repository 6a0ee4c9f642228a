// Sound feedback of the system menus and the queue flushes after a choice.
#pragma once

// Plays the sound file of that name (path kind 14) once at the sound-effect level.
void PlaySystemSound(const char* cue);
// Calls system_voice[event]() of the scripts; true when the script handled the event (its
// last result true, or no result). Otherwise plays `fallback` (when given) and returns false.
bool CallSystemVoice(const char* event, const char* fallback);
// Drop the main window's queued key messages / mouse-button messages.
void FlushKeyMessages();
void FlushMouseButtonMessages();
