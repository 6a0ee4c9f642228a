// Movies of the scenario: played over the game through the movie player, closed by their
// end, by the reader or by the script.
#pragma once

#include "platform/win_types.h"

// The attenuation of movie sound from the music settings: silent when muted, else the
// music share of the master volume.
LONG MovieVolumeFromSettings();
// Deletes the scenario's pictures and plays "movie\<name>"; false while skipping with
// "MovieSkip" on, or when the file cannot be opened.
bool PlayScenarioMovie(const char* name);
// True while a movie plays and "MovieSkip" is off.
bool IsScenarioMovieRunning();
void StopScenarioMovie();
