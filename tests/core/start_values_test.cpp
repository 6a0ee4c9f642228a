// The application core's globals with designed start values hold them when the program
// starts. The checks run in a fresh copy of the test program (earlier tests of this one
// may have changed the globals).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/cursor_definitions.h"
#include "core/globals.h"
#include "core/login_params.h"
#include "core/process.h"
#include "core/settings.h"
#include "platform/os_queries.h"

namespace {

// Every start value that differs, one line each.
std::string Differences() {
  std::string out;
  auto check = [&](bool ok, const char* what) {
    if (!ok) out += std::string(what) + "\n";
  };
  check(g_desktopWidth == 1024 && g_desktopHeight == 576, "desktop 1024 x 576");
  check(g_presentParams.BackBufferWidth == 1024 && g_presentParams.BackBufferHeight == 576, "back buffer 1024 x 576");
  check(g_defaultFont.lfHeight == 20 && g_defaultFont.lfWeight == 700 && g_defaultFont.lfCharSet == SHIFTJIS_CHARSET &&
            g_defaultFont.lfQuality == ANTIALIASED_QUALITY && g_defaultFont.lfWidth == 0 && g_defaultFont.lfItalic == 0,
        "default font record");
  check(std::strcmp(g_defaultFont.lfFaceName, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E") == 0,
        "default font face");
  check(g_Settings.CursorImage == 2 && CursorSet() == 2, "cursor set 2");
  check(CursorRecords().empty(), "no cursor records");
  check(g_Settings.WndColorHSV == (ColorHSV{0, 0, 255, 200}), "window colour HSV (0, 0, 255, 200)");
  check(g_Settings.WndColor == ColorHSV::ToARGB(ColorHSV{0, 0, 255, 200}), "window colour ARGB of the HSV");
  check(g_Settings.AdvCacheStand == (platform::PhysicalMemoryBytes() >= 0x40000000ull ? 1 : 0),
        "AdvCacheStand follows the physical memory");
  check(FindProcess(nullptr) == nullptr, "empty process stack");
  check(GetLoginParam("user") == nullptr, "empty login parameter list");
  check(!g_quitting, "not quitting");
  return out;
}

TEST(StartValues, CoreGlobalsStartAsDesigned) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh program run for the child
  EXPECT_EXIT(
      {
        const std::string diff = Differences();
        std::fputs(diff.c_str(), stderr);
        std::_Exit(diff.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
