// F1 in the real program: the game hides behind the black screen (the task tray or the
// notepad is asked for first when configured, and an automated run has neither), a second
// F1 asks to come back, and the unanswered question keeps the disguise (No is its default).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

std::string Press(int frame, const char* key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
}

TEST(DisguiseRun, F1HidesTheGameAndTheTrayOrNotepadFallsBackToTheBlackScreen) {
  // An automated run shows no notepad and has no tray host: both take the black screen.
  const struct {
    const char* kind;
    const char* fallback;
  } cases[] = {
      {"00000002", "ToggleDisguise: no task tray; the black screen is used"},
      {"00000001", "ToggleDisguise: no notepad; the black screen is used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ScratchFolder scratch;
    GameRun run{scratch.path() / "game", ""};
    run.WriteSettings(std::string("\"WindowDisguiseType\"=dword:") + c.kind + "\n");
    const std::string input = (run.home / "keys.txt").string();
    std::ofstream(input) << Press(8, "F1") << Press(20, "F1");
    const std::string log = run.RunForLog("--frames 60 --input " + input);
    const std::size_t fallback = log.find(c.fallback);
    const std::size_t black = log.find("ToggleDisguise: black screen");
    ASSERT_NE(fallback, std::string::npos) << run.Report();
    ASSERT_NE(black, std::string::npos) << run.Report();
    EXPECT_LT(fallback, black);
    // The second F1's question takes its default answer, No: the disguise stays.
    EXPECT_NE(log.find("MessageBox: no display;", black), std::string::npos) << run.Report();
    EXPECT_EQ(log.find("ToggleDisguise: restored"), std::string::npos) << run.Report();
    // Still disguised at the end: the sound and title are put back before the devices go.
    EXPECT_NE(log.find("ToggleDisguise: ended at exit", black), std::string::npos) << run.Report();
  }
}

}  // namespace
