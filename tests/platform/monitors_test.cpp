#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"
#include "platform/shell/shell_execute.h"
#include "platform/video/monitors.h"

namespace {

TEST(Monitors, NearestDisplayByOverlapThenByDistance) {
  std::vector<RECT> displays = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}, {-1280, 0, 0, 1024}};
  struct Case {
    RECT rect;
    int expected;
  } cases[] = {
      {{100, 100, 1124, 676}, 0},       // inside the first
      {{1500, 100, 2524, 676}, 1},      // more on the second
      {{5000, 2000, 6024, 2596}, 1},    // off every display: the nearest
      {{-5000, 100, -4000, 600}, 2},
      {{100, -3000, 1124, -2400}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::NearestDisplay(displays, c.rect), c.expected) << c.rect.left;
  EXPECT_EQ(platform::NearestDisplay({}, RECT{0, 0, 1, 1}), -1);

  platform::SetDisplayRectsForTesting(displays);
  MONITORINFO info;
  RECT far{5000, 2000, 6024, 2596};
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST), &info));
  EXPECT_EQ(info.rcMonitor.left, 1920);
  EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  platform::SetDisplayRectsForTesting({});
}

TEST(ShellOpen, OnlyAbsolutePathsAndWebAddressesAreOpened) {
  std::vector<std::string> opened;
  platform::SetShellOpener([&](const std::string& t) {
    opened.push_back(t);
    return true;
  });
  EXPECT_GT(ShellExecuteA(nullptr, "open", "https://www.pellumorworks.example/", nullptr, nullptr, 1), 32);
  EXPECT_GT(ShellExecuteA(nullptr, "open", "\\home\\player\\ss", nullptr, nullptr, 1), 32);
  for (const char* bad : {"", "https://x\n--help", "\\home\\a\tb"})
    EXPECT_EQ(ShellExecuteA(nullptr, "open", bad, nullptr, nullptr, 1), 2) << bad;
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.pellumorworks.example/", "/home/player/ss"}));
  // A name that looks like another scheme is still a file of the program folder.
  EXPECT_GT(ShellExecuteA(nullptr, "open", "javascript:alert(1)", nullptr, nullptr, 1), 32);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].front(), '/');
  platform::SetShellOpener(nullptr);
}

// The desktop's mail handler (xdg-email, here a stand-in first on PATH) says by its failure
// that no mail program could be started; a missing handler says the same.
TEST(ShellOpen, AMailHandlerThatFindsNoMailProgramIsAFailure) {
  ScratchFolder folder;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string handler = folder.File("xdg-email");
  struct Case {
    const char* script;  // null: no handler at all
    bool opened;
  } cases[] = {{"#!/bin/sh\nexit 3\n", false}, {"#!/bin/sh\nexit 0\n", true}, {nullptr, false}};
  for (const Case& c : cases) {
    std::remove(handler.c_str());
    if (c.script) {
      std::ofstream(handler) << c.script;
      ::chmod(handler.c_str(), 0755);
    }
    // Only the folder: a missing stand-in is a missing handler.
    ::setenv("PATH", (folder.File("") + ":/usr/bin:/bin").c_str(), 1);
    if (!c.script) ::setenv("PATH", folder.File("").c_str(), 1);
    EXPECT_EQ(platform::OpenMailLink("mailto:support@pellumorworks.example"), c.opened) << (c.script ? c.script : "none");
    ::setenv("PATH", path.c_str(), 1);
  }
}

}  // namespace
