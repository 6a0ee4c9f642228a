// The system menu in the real program: F6 opens it over the frozen scenario and over the
// battle's command screens, Escape closes it, and each of its six items is reached by the
// keyboard: the save and load menus (each left with Escape), the screen mode, the settings
// dialog (which closes every menu first), the return to title (its question answered no), and quitting (asked in
// the game's own box).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/input_assignment.h"
#include "core/scratch_folder.h"
#include "platform/input/input_injection.h"
#include "platform/input/sdl_devices.h"
#include "platform/image/png_file.h"
#include "demo_opening.h"
#include "game_run.h"
#include "probe_game.h"

namespace {

std::string Key(int frame, const char* key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
}

// Counts the lines that hold `text`.
int Count(const std::string& log, const std::string& text) {
  int n = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

TEST(SystemMenuRun, F6OpensTheMenuInTheScenarioAndEveryItemIsReached) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  std::filesystem::create_directories(run.home);
  const std::string input = (run.home / "keys.txt").string();
  std::ofstream(input) << Key(8, "F6") << Key(20, "ESCAPE")
                       // save (the cursor starts on it) and load, each menu left with Escape,
                       // then the screen mode
                       << Key(30, "F6") << Key(36, "RETURN") << Key(46, "ESCAPE") << Key(54, "DOWN")
                       << Key(60, "RETURN") << Key(70, "ESCAPE") << Key(78, "DOWN") << Key(84, "RETURN")
                       // the settings dialog: the menu closes before it opens
                       << Key(90, "DOWN") << Key(96, "RETURN")
                       // a fresh menu: four rows down to the return to title, whose question is
                       // answered no (Escape), then quit
                       << Key(114, "F6") << Key(120, "DOWN") << Key(126, "DOWN") << Key(132, "DOWN")
                       << Key(138, "DOWN") << Key(144, "RETURN") << Key(150, "ESCAPE") << Key(158, "DOWN")
                       << Key(164, "RETURN")
                       // the quit question in the game's own box: yes (its cursor starts there)
                       << Key(172, "RETURN");
  const std::string log = run.RunForLog("--frames 400 --input " + input);
  EXPECT_EQ(Count(log, "system menu: opened"), 3) << log;
  for (const char* line : {"system menu: item 1", "save menu: opened on page 1", "system menu: item 2",
                           "load menu: opened on page 1", "system menu: item 3", "Changed fullscreen mode",
                           "system menu: item 4", "ShowConfigDialog: page 41012", "system menu: item 5",
                           "system menu: item 6", "QuitGame: quitting"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("ReturnToTitle: restarting"), std::string::npos) << log;
  // Escape, the settings item and the quit each took the menu away.
  EXPECT_GE(Count(log, "system menu: closed"), 2) << log;
  EXPECT_LT(log.find("system menu: closed", log.find("system menu: item 4")), log.find("ShowConfigDialog: page 41012"))
      << log;
}

// The Return that picks the settings in the system menu (held for four frames, as a player
// holds it) is the menu's: the choice or the page under the menu is not answered by it, only by
// the Return after the dialog has closed. Over the market street's choice, over the opening's
// first choice and over its first page.
TEST(SystemMenuRun, TheReturnThatPicksTheSettingsDoesNotReachTheSceneUnderTheMenu) {
  struct Case {
    const char* name;
    bool market;  // the market street's probe, else the demo's opening
    int menu_at;  // F6; three rows down to the settings; Return held from 30 frames on
    std::string after;  // what the later Return answers
  };
  const std::vector<Case> cases = {
      {"market", true, 30, "choice 3: answer 0 (code 0)\r\nmarket: to\t0\r\nmarket: shop\ttrue"},
      {"choice", false, 30, "choice 1: answer 0 (code 0)"},
      {"page", false, 10, "start: page 1 read"},
  };
  ScratchFolder scratch;
  std::vector<GameRun> runs;
  std::vector<std::pair<GameRun, std::string>> all;
  for (const Case& c : cases) {
    runs.push_back(DemoRun(scratch.path() / c.name));
    const GameRun& run = runs.back();
    std::filesystem::create_directories(run.home);
    const std::string input = (run.home / "keys.txt").string();
    const int m = c.menu_at;
    std::ofstream out(input);
    out << "5 mouse move -2000 -2000\n6 mouse move 400 200\n";
    if (!c.market && m > 20) out << "20 mouse left down\n21 mouse left up\n";  // the first page
    out << Key(m, "F6") << Key(m + 10, "DOWN") << Key(m + 16, "DOWN") << Key(m + 22, "DOWN") << m + 30
        << " key RETURN down\n"
        << m + 34 << " key RETURN up\n"
        << Key(m + 60, "RETURN");
    out.close();
    all.push_back({run, (c.market ? MakeProbeGame(run.home / "game", kMarketProbeStart) + " " : std::string()) +
                            "--frames " + std::to_string(m + 80) + " --input " + input});
  }
  RunAll(all);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GameRun& run = runs[i];
    ASSERT_EQ(run.Status(), 0) << cases[i].name << run.Report();
    const std::string log = run.Log();
    const auto dialog = log.find("ShowConfigDialog: page 41012");
    ASSERT_NE(dialog, std::string::npos) << cases[i].name << "\n" << log;
    EXPECT_EQ(log.find(cases[i].after), log.find(cases[i].after, dialog)) << cases[i].name << "\n" << log;
    EXPECT_NE(log.find(cases[i].after, dialog), std::string::npos) << cases[i].name << "\n" << log;
  }
}

// The registry name of the pad a scripted run attaches (the only pad of a headless run).
std::string ScriptedPadName() {
  if (!platform::input::AttachScriptedPad()) return "";
  const GUID guid = platform::input::PadInstanceGuid(0);
  platform::input::DetachScriptedPad();
  char name[1024];
  return GuidToText(&guid, name) ? name : "";
}

// The pad's table as a settings line: the twelve functions' buttons, 32-bit little-endian.
std::string PadTableLine(const std::string& name, const std::vector<int>& buttons) {
  std::string line = "\"" + name + "\"=hex:";
  char byte[4];
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (int b = 0; b < 4; ++b) {
      std::snprintf(byte, sizeof byte, "%02x", (static_cast<unsigned>(buttons[i]) >> (8 * b)) & 0xFFu);
      line += (i || b ? "," : "") + std::string(byte);
    }
  return line + "\n";
}

// The pad button assigned to the system menu (function 11) opens the menu from the running
// scenario and closes it again, each with its sound, as F6 does; without an assignment (the
// defaults) the same button opens nothing.
TEST(SystemMenuRun, ThePadsSystemMenuButtonOpensAndClosesTheMenu) {
  const std::string pad = ScriptedPadName();
  ASSERT_FALSE(pad.empty());
  ScratchFolder scratch;
  const std::string input = (scratch.path() / "pad.txt").string();
  std::ofstream(input) << "8 pad button 6 down\n9 pad button 6 up\n"
                       << "20 pad button 6 down\n21 pad button 6 up\n";
  GameRun assigned{scratch.path() / "assigned", ""};
  std::filesystem::create_directories(assigned.SettingsPath().substr(0, assigned.SettingsPath().rfind('/')));
  std::ofstream(assigned.SettingsPath())
      << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"PadEnable\"=dword:00000001\n\n[custom]\n"
      << PadTableLine(pad, {-1, -1, -1, -1, 0, 1, 2, 3, 4, -1, -1, 6});
  GameRun defaults{scratch.path() / "defaults", ""};
  defaults.WriteSettings("\"PadEnable\"=dword:00000001\n");
  const std::string log = assigned.RunForLog("--frames 40 --input " + input);
  const std::size_t opened = log.find("system menu: opened");
  ASSERT_NE(opened, std::string::npos) << log;
  EXPECT_NE(log.find("system menu: closed", opened), std::string::npos) << log;
  EXPECT_EQ(Count(log, "system menu: opened"), 1) << log;
  const std::string untouched = defaults.RunForLog("--frames 40 --input " + input);
  EXPECT_EQ(untouched.find("system menu: opened"), std::string::npos) << untouched;
}

// The demo allows the return to title once the game has begun: the fifth row, answered yes,
// resets the game and starts it again from the start script's "restart" (here at the opening
// again, as the automated runs start there; for a player, the title).
TEST(SystemMenuRun, TheReturnToTitleRestartsTheGame) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  std::filesystem::create_directories(run.home);
  const std::string input = (run.home / "keys.txt").string();
  std::ofstream(input) << Key(8, "F6") << Key(14, "DOWN") << Key(20, "DOWN") << Key(26, "DOWN") << Key(32, "DOWN")
                       << Key(38, "RETURN") << Key(48, "RETURN");
  const std::string log = run.RunForLog("--frames 90 --input " + input);
  EXPECT_EQ(FirstMissing(log, {"start: top\r\n", "system menu: item 5", "ReturnToTitle: restarting",
                               "start: restart\r\n", "start: top\r\n", "start: greeting"}),
            "")
      << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST(SystemMenuRun, F6OpensTheMenuOverTheBattleAndTheBattleGoesOnAfterIt) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n");
  const std::filesystem::path input = run.home / "keys.txt";
  {
    std::ofstream out(input);
    for (const char* line : kDemoOpening) out << line << "\n";
    // On the party's command screen: the menu, Escape; the menu took the pointer, so it goes
    // back into the corner and onto the second unit's cell, whose click opens its verbs.
    out << Key(224 + kFieldSceneFrames, "F6") << Key(234 + kFieldSceneFrames, "ESCAPE");
    for (const char* line : {"238 mouse move -2000 -2000", "239 mouse move 789 288", "243 mouse left down",
                             "244 mouse left up"})
      out << AfterFieldScene(line) << "\n";
  }
  const std::string log =
      run.RunForLog("--frames " + std::to_string(260 + kFieldSceneFrames) + " --input " + input.string());
  const std::size_t turn = log.find("battle: run\ttrue");
  const std::size_t opened = log.find("system menu: opened");
  ASSERT_NE(turn, std::string::npos) << log;
  ASSERT_NE(opened, std::string::npos) << log;
  EXPECT_LT(turn, opened) << log;
  const std::size_t closed = log.find("system menu: closed", opened);
  ASSERT_NE(closed, std::string::npos) << log;
  EXPECT_NE(log.find("battle move: unit 2 walk", closed), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The dungeon's town: its command menu's "システム" (the sixth row) opens the menu over the
// frozen town menus, Escape gives them back, and F6 opens it there too.
TEST(SystemMenuRun, TheTownCommandMenuAndF6OpenTheMenuOverTheTown) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "town", ""};
  std::filesystem::create_directories(run.home);
  const std::string input = (run.home / "keys.txt").string();
  // Return reads the page of Clare's return that comes before the menu at the first visit.
  std::ofstream(input) << Key(10, "RETURN") << Key(20, "DOWN") << Key(26, "DOWN") << Key(32, "DOWN")
                       << Key(38, "DOWN") << Key(44, "DOWN") << Key(52, "RETURN") << Key(64, "ESCAPE")
                       << Key(76, "F6") << Key(88, "ESCAPE");
  const std::string start = R"(define_labels("start", { top = function()
    call("town", "square")
  end })
)";
  const std::string log = run.RunForLog(MakeProbeGame(run.home / "game", start) + " --frames 100 --input " + input);
  EXPECT_NE(log.find("town: command\ttrue"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "system menu: opened"), 2) << log;
  EXPECT_EQ(Count(log, "system menu: closed"), 2) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

// The menus draw the blurred scene once and copy it each frame; a screen mode switched from
// the menu lets that copy go and draws it again: outside the menu the picture after the switch
// is the one before it, to the byte, and it is not black.
TEST(SystemMenuRun, TheBlurredSceneUnderTheMenuOutlivesAScreenModeSwitch) {
  ScratchFolder scratch;
  const std::string on_mode_item = Key(8, "F6") + Key(14, "DOWN") + Key(20, "DOWN");
  auto run_in = [&](const char* name, const std::string& keys) {
    GameRun run = DemoRun(scratch.path() / name);
    std::ofstream(scratch.path() / (std::string(name) + ".txt")) << keys;
    return run;
  };
  const GameRun before = run_in("before", on_mode_item);
  const GameRun after = run_in("after", on_mode_item + Key(26, "RETURN"));
  auto args = [&](const char* name) {
    return "--frames 50 --input " + (scratch.path() / (std::string(name) + ".txt")).string() + " --capture " +
           (scratch.path() / (std::string(name) + ".png")).string();
  };
  RunAll({{before, args("before")}, {after, args("after")}});
  for (const GameRun* run : {&before, &after}) ASSERT_EQ(run->Status(), 0) << run->Err();
  EXPECT_NE(after.Log().find("Changed fullscreen mode"), std::string::npos) << after.Log();
  int w[2] = {}, h[2] = {};
  std::vector<std::uint32_t> pixels[2];
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "before.png").string(), &w[0], &h[0], &pixels[0]));
  ASSERT_TRUE(platform::ReadPngFile((scratch.path() / "after.png").string(), &w[1], &h[1], &pixels[1]));
  ASSERT_EQ(w[0], w[1]);
  ASSERT_EQ(h[0], h[1]);
  // The system menu sits from (415, 209) to (609, 367).
  constexpr int kLeft = 415, kTop = 209, kRight = 610, kBottom = 368;
  int apart = 0, lit = 0;
  for (int y = 0; y < h[0]; ++y)
    for (int x = 0; x < w[0]; ++x) {
      if (x >= kLeft && x < kRight && y >= kTop && y < kBottom) continue;
      const std::uint32_t p = pixels[0][static_cast<std::size_t>(y) * w[0] + x];
      apart += p != pixels[1][static_cast<std::size_t>(y) * w[0] + x];
      lit += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 96;
    }
  EXPECT_EQ(apart, 0);
  EXPECT_GT(lit, w[0] * h[0] / 4);
}

// The save menu opened from the system menu lies in a widget group above the system menu's:
// two groups on screen. The lower one is masked through the stencil buffer, so the system
// menu never shows through the save menu's translucent panel; with a depth buffer that has
// no stencil (the display settings' D24X8) it does, and only there. Within the save menu's
// own group Tab and Shift+Tab move the focus between its menus: Tab to the tool menu, Shift+
// Tab back to the page grid and on to the switch menu, whose Return opens the load menu.
TEST(SystemMenuRun, TheSaveMenuOverTheSystemMenuMasksItAndTabMovesBetweenItsMenus) {
  ScratchFolder scratch;
  const std::string open_save = Key(30, "F6") + Key(36, "RETURN");
  auto run_in = [&](const char* name, const std::string& settings, const std::string& keys) {
    GameRun run{scratch.path() / name, ""};
    run.WriteSettings("\"TextSpeed\"=dword:0000000c\n" + settings);
    std::ofstream(scratch.path() / (std::string(name) + ".txt")) << keys;
    return run;
  };
  const GameRun alone = run_in("alone", "", Key(30, "F6"));
  const GameRun masked = run_in("masked", "", open_save);
  const GameRun unmasked = run_in("unmasked", "\"DepthFormat\"=dword:0000004d\n", open_save);
  const GameRun tabs = run_in("tabs", "",
                              open_save + Key(50, "TAB") + "56 key LSHIFT down\n" + Key(58, "TAB") +
                                  Key(64, "TAB") + "68 key LSHIFT up\n" + Key(74, "RETURN"));
  auto args = [&](const char* name, int frames) {
    return "--frames " + std::to_string(frames) + " --input " + (scratch.path() / (std::string(name) + ".txt")).string() +
           " --capture " + (scratch.path() / (std::string(name) + ".png")).string();
  };
  RunAll({{alone, args("alone", 50)}, {masked, args("masked", 60)}, {unmasked, args("unmasked", 60)},
          {tabs, args("tabs", 100)}});
  for (const GameRun* run : {&alone, &masked, &unmasked, &tabs}) {
    ASSERT_EQ(run->Status(), 0) << run->Err();
    EXPECT_EQ(run->Log().find("error"), std::string::npos) << run->Log();
  }
  EXPECT_NE(unmasked.Log().find("(D24X8)"), std::string::npos) << unmasked.Log();

  struct Png {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
  } shot[3];
  const char* names[3] = {"alone.png", "masked.png", "unmasked.png"};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(platform::ReadPngFile((scratch.path() / names[i]).string(), &shot[i].w, &shot[i].h, &shot[i].pixels));
  // The system menu, drawn alone, sits in the middle of the screen from (415, 209) to
  // (609, 367); its captions are white.
  constexpr int kLeft = 415, kTop = 209, kRight = 610, kBottom = 368;
  auto white = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0; };
  int captions = 0, caption_in_masked = 0;
  for (int y = kTop; y < kBottom; ++y)
    for (int x = kLeft; x < kRight; ++x)
      if (white(shot[0].at(x, y))) {
        ++captions;
        caption_in_masked += white(shot[1].at(x, y));
      }
  EXPECT_GT(captions, 500);
  EXPECT_LT(caption_in_masked * 20, captions) << caption_in_masked << " of " << captions;
  // Without the stencil the system menu shows through the panel: the two pictures differ
  // there, and nowhere else. (Text drawn where no stencil is in use may take the glyphs'
  // one-quad path, whose blends round apart from the two passes by at most two steps.)
  auto apart = [](std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
      most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
  };
  int inside = 0, outside = 0;
  for (int y = 0; y < shot[1].h; ++y)
    for (int x = 0; x < shot[1].w; ++x) {
      const bool in_menu = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
      if (in_menu ? shot[1].at(x, y) != shot[2].at(x, y) : apart(shot[1].at(x, y), shot[2].at(x, y)) > 2)
        (in_menu ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 5000);
  EXPECT_EQ(outside, 0);

  // The Tabs took the Return to the switch menu: no save, the load menu replaced the save
  // menu over the system menu.
  const std::string log = tabs.Log();
  EXPECT_EQ(FirstMissing(log, {"system menu: opened", "save menu: opened on page 1", "load menu: opened on page 1"}), "")
      << log;
  EXPECT_EQ(log.find("SaveAndNotify"), std::string::npos) << log;
}

}  // namespace
