// The scenario's music: the track named by the script variable "MusicNo" played through the
// music window, its stop and its volume fade.
#pragma once

// Starts a track (1 and up; 0 stops the music) unless "MusicNo" already names it; the
// volume is a percentage of the music level.
void PlayScenarioMusic(int track, int loopMode, int volume);
void StopScenarioMusic();
void FadeScenarioMusic(int volume, double seconds);
// The next PlayScenarioMusic starts its track even when "MusicNo" already names it (set
// after a saved state is restored).
void SetScenarioMusicRestart();
