// Scenario movies: the movie volume from the music settings, and the cases where no movie
// plays (skipping, "MovieSkip", a missing file).
#include <gtest/gtest.h>

#include "core/files/files_fixture.h"
#include "core/movie/ds_movie9.h"
#include "core/settings.h"
#include "scenario/scenario_movie.h"
#include "scenario/scenario_state.h"

namespace {

// On the DirectShow scale 0 is full volume and -10000 is silence. Music 50 under master 50 leaves
// a share of 25 %, two halvings at 999 units each, hence -1998. Either mute gives silence even at
// full levels, and a music level of 200 is held at 0.
TEST(ScenarioMovieVolume, FollowsTheMusicShareOfTheMasterVolume) {
  const Settings saved = g_Settings;
  struct Case {
    int music, master, masterMute, musicMute;
    LONG expected;
  };
  const Case cases[] = {
      {100, 100, 0, 0, 0},     {35, 100, 0, 0, -1513},  {50, 50, 0, 0, -1998}, {0, 100, 0, 0, -10000},
      {100, 100, 1, 0, -10000}, {100, 100, 0, 1, -10000}, {200, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g_Settings.MusicVolume = c.music;
    g_Settings.MasterVolume = c.master;
    g_Settings.MasterMute = c.masterMute;
    g_Settings.MusicMute = c.musicMute;
    EXPECT_EQ(MovieVolumeFromSettings(), c.expected) << c.music << " " << c.master;
  }
  g_Settings = saved;
}

using ScenarioMovieTest = FilesFixture;

TEST_F(ScenarioMovieTest, NoMovieWhileSkippingWithMovieSkipOrWithoutTheFile) {
  const Settings saved = g_Settings;
  // MovieSkip goes back to 0 before skipNow is set, so that each refusal has a single cause.
  g_Settings.MovieSkip = 1;
  EXPECT_FALSE(PlayScenarioMovie("opening"));
  EXPECT_FALSE(IsScenarioMovieRunning());
  g_Settings.MovieSkip = 0;
  Scenario().skipNow = 1;
  EXPECT_FALSE(PlayScenarioMovie("opening"));
  Scenario().skipNow = 0;
  EXPECT_FALSE(PlayScenarioMovie("missing"));
  // A name that climbs out of the folder is refused like a missing one.
  EXPECT_FALSE(PlayScenarioMovie("../outside"));
  EXPECT_FALSE(IsMoviePlaying());
  StopScenarioMovie();  // nothing open: nothing happens
  g_Settings = saved;
}

}  // namespace
