/*
 * Tests the curve from a linear volume to a level, the login parameter list and the online check.
 * The login tests work on globals and leave an empty list and a logged-out state behind.
 */
#include <gtest/gtest.h>

#include "core/login_params.h"
#include "core/settings.h"
#include "core/volume_level.h"

namespace {

TEST(LinearVolumeToLevel, Curve) {
  struct Case {
    double x;
    int level;
  } cases[] = {
      {-1.0, 0}, {0.0, 0}, {0.0001, 0}, {0.5, 9001}, {0.95, 9927},
      {0.35, 8487}, {1.0, 10000}, {2.0, 10000},
  };
  for (const Case& c : cases) EXPECT_EQ(LinearVolumeToLevel(c.x), c.level) << c.x;
}

TEST(LoginParams, SearchesByKeyAndContinues) {
  // A name is matched without regard to case, and a null name continues the last search: "KEY"
  // finds "1", null then "2", and after that null until a new name is given.
  SetLoginParams({{"key", "1"}, {"Key", "2"}, {"x", "3"}});
  EXPECT_STREQ(GetLoginParam("KEY"), "1");
  EXPECT_STREQ(GetLoginParam(nullptr), "2");
  EXPECT_EQ(GetLoginParam(nullptr), nullptr);
  EXPECT_EQ(GetLoginParam(nullptr), nullptr);
  EXPECT_STREQ(GetLoginParam("x"), "3");
  EXPECT_EQ(GetLoginParam("missing"), nullptr);
  SetLoginParams({});
  EXPECT_EQ(GetLoginParam(nullptr), nullptr);
}

TEST(LoginParams, OnlineNeedsNetworkAndLogin) {
  Settings saved = g_Settings;
  struct Case {
    int connect, loggedIn;
    bool online;
  } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
  for (const Case& c : cases) {
    g_Settings.ConnectNetwork = c.connect;
    LoggedIn = c.loggedIn;
    EXPECT_EQ(IsOnlineLoggedIn(), c.online);
  }
  LoggedIn = 0;
  g_Settings = saved;
}

}  // namespace
