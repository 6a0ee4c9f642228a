/*
 * Starts a movie through the shared g_movie, sets its volume and closes it on its completion event
 * or on request. The scenario's face and pictures are removed first, even when the movie is then
 * skipped or cannot be opened.
 */
#include "scenario/scenario_movie.h"

#include <algorithm>
#include <cmath>

#include "core/cursor.h"
#include "core/files/resource_path.h"
#include "core/frame_tick.h"
#include "core/movie/ds_movie9.h"
#include "core/settings.h"
#include "scenario/scenario_modes.h"
#include "scenario/scenario_items.h"
#include "scenario/scenario_neighbours.h"
#include "scenario/scenario_state.h"
#include "scenario/system_flags.h"

namespace {

constexpr int kMoviePathKind = 3;  // "movie\%s", ".avi"

// The end of the movie closes it and lets the device leave and re-enter its dialog mode.
int OnMovieEvent(long code) {
  if (code != EC_COMPLETE) return 0;
  CloseMovie();
  DialogModeScope scope;
  return 0;
}

}  // namespace

// Converts a linear share to hundredths of a decibel: music 50 and master 100 give x = 0.5 and a
// result of -999, about 10 dB down. Zero has to return before the logarithm.
LONG MovieVolumeFromSettings() {
  if (g_Settings.MasterMute || g_Settings.MusicMute) return -10000;
  const double x = static_cast<double>(g_Settings.MusicVolume) * g_Settings.MasterVolume / 10000.0;
  if (!(x > 0)) return -10000;
  if (x >= 1) return 0;
  return static_cast<LONG>(std::clamp(std::trunc(std::log10(x) * 3320.0), -10000.0, 0.0));
}

bool PlayScenarioMovie(const char* name) {
  ShowFace(nullptr);
  DeleteScenarioItems();
  if (Scenario().skipNow || g_Settings.MovieSkip) return false;
  const char* path = GetResourcePath(kMoviePathKind, name ? name : "");
  if (!path || !*path || FAILED(OpenMovie(path)) || !g_movie) return false;
  // Set before Play, so that even a very short movie's end reaches OnMovieEvent.
  g_movie->eventFilter = OnMovieEvent;
  g_movie->Play();
  DSMovie9::SetVolume(MovieVolumeFromSettings());
  if (!g_Settings.MsgSkipLowCancel) {
    for (int flag : {3, 23, 14}) SetSystemFlagValue(flag, false);
  }
  g_cursorKind = 0;
  return true;
}

bool IsScenarioMovieRunning() { return g_movie && IsMoviePlaying() && !g_Settings.MovieSkip; }

void StopScenarioMovie() { CloseMovie(); }
