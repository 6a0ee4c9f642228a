/*
 * Feeds script text to the parser and checks the events, the error texts and the player that steps
 * through them. Each line that is not blank or a comment gives one event with a frame, a kind, a
 * code and up to two values. LoadInputScript does the same from a file and names the path and the
 * reason when it cannot. The player is started with a parsed script and moved on one poll at a
 * time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/input/input_script.h"
#include "core/scratch_folder.h"
#include "platform/input/key_codes.h"

namespace {

using Kind = ScriptedInput::Kind;

TEST(InputScript, LinesBecomeEventsOrderedByFrame) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(ParseInputScript("# a run\n"
                               "5 key return down   # confirm\n"
                               "0 key 28 up\n"
                               "\n"
                               "3 mouse move 10 -4\n"
                               "3 mouse right down\n"
                               "4 mouse wheel -2\n"
                               "6 pad button 16 up\n"
                               "6 pad axis RY -1000\n"
                               "7 pad pov centre\n"
                               "7 pad pov 27000\n"
                               "9 focus lost\n",
                               &script, &error))
      << error;
  struct Expected {
    long frame;
    Kind kind;
    int code, value, value2;
  };
  // Events are sorted by frame, and those of one frame keep their order in the text. The line for
  // frame 5 comes first in the script but lands fifth here, after frames 0, 3, 3 and 4. "return"
  // and "28" name the same key, and a centred POV becomes -1.
  const Expected expected[] = {
      {0, Kind::kKey, DIK_RETURN, 0, 0},   {3, Kind::kMouseMove, 0, 10, -4}, {3, Kind::kMouseButton, 1, 1, 0},
      {4, Kind::kMouseWheel, 0, -2, 0},    {5, Kind::kKey, DIK_RETURN, 1, 0}, {6, Kind::kPadButton, 16, 0, 0},
      {6, Kind::kPadAxis, 4, -1000, 0},    {7, Kind::kPadPov, 0, -1, 0},     {7, Kind::kPadPov, 0, 27000, 0},
      {9, Kind::kFocus, 0, 0, 0},
  };
  // Must stop the test on a mismatch, because the loop below indexes `expected` by the parsed
  // events' count.
  ASSERT_EQ(script.events.size(), std::size(expected));
  for (size_t i = 0; i < script.events.size(); ++i) {
    const auto& e = script.events[i];
    EXPECT_EQ(e.frame, expected[i].frame) << i;
    EXPECT_EQ(e.kind, expected[i].kind) << i;
    EXPECT_EQ(e.code, expected[i].code) << i;
    EXPECT_EQ(e.value, expected[i].value) << i;
    EXPECT_EQ(e.value2, expected[i].value2) << i;
  }
  EXPECT_TRUE(script.UsesPad());
}

TEST(InputScript, MalformedLinesAreReportedWithTheirNumber) {
  const char* cases[][2] = {
      {"key RETURN down", "line 1: expected a frame number"},
      {"1 key NOSUCHKEY down", "line 1: unknown key \"NOSUCHKEY\""},
      {"\n2 key A sideways", "line 2: expected down or up"},
      {"1 key 256 down", "line 1: unknown key"},
      {"1 pad axis x 1001", "line 1: pad axis value outside"},
      {"1 pad axis rz 5", "line 1: unknown pad axis"},
      {"1 pad button 17 down", "line 1: bad pad button"},
      {"1 pad pov 36000", "line 1: bad POV"},
      {"1 mouse move 1", "line 1: bad mouse event"},
      {"-1 key A down", "line 1: expected a frame number"},
      {"100000001 key A down", "line 1: frame 100000001 is too large (at most 100000000)"},
      {"99999999999999999999 key A down", "line 1: frame 99999999999999999999 is too large (at most 100000000)"},
      {"1 joystick fire", "line 1: unknown event"},
      {"1 focus maybe", "line 1: expected lost or gained"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c[0], &script, &error)) << c[0];
    // rfind with position 0 can match only at the start, so this is a prefix test: the expected
    // text may leave out the end of the message.
    EXPECT_EQ(error.rfind(c[1], 0), 0u) << c[0] << " → " << error;
    EXPECT_TRUE(script.events.empty());
  }
}

// A file that cannot be read says why; a folder is not taken for an empty script, and a FIFO
// is not opened (its open would wait for a writer).
TEST(InputScript, AFileThatCannotBeReadIsAnErrorThatSaysWhy) {
  ScratchFolder folder;
  const std::string fifo = folder.File("fifo.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string cases[][2] = {
      {"/nonexistent/input.txt", "No such file or directory"},
      {folder.path().string(), "it is a folder, not a file"},
      {fifo, "it is not a regular file"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(LoadInputScript(c[0], &script, &error)) << c[0];
    EXPECT_EQ(error, "cannot read \"" + c[0] + "\": " + c[1]);
  }
}

}  // namespace

namespace {

// Runs that fill only the frames near their pictures ask the player whether PrintScreen goes
// down soon, or went down a moment ago.
TEST(InputScript, APictureIsNearFromSomeFramesBeforePrintScreenGoesDownToAFewAfter) {
  InputScript script;
  std::string error;
  // Only SYSRQ going down, at frame 10, counts as a picture. The A key at 8 and 9 and the SYSRQ
  // release at 30 are decoys that fall inside the range of some cases below.
  ASSERT_TRUE(ParseInputScript("8 key A down\n9 key A up\n10 key SYSRQ down\n11 key SYSRQ up\n30 key SYSRQ up\n",
                               &script, &error))
      << error;
  InputScriptPlayer player;
  EXPECT_FALSE(player.PictureNear(100, 100));  // not started
  player.Start(script);
  struct Case {
    long poll, before, after;
    bool near;
  };
  // A picture is near when frame 10 lies between poll - after and poll + before. At poll 12 with 2
  // after, the range starts at 10 and matches; at poll 13 it starts at 11 and does not.
  const Case cases[] = {
      {0, 9, 2, false},   // the key is 10 polls ahead
      {0, 10, 2, true},   // ... and now within reach
      {5, 5, 0, true},    {10, 0, 0, true},  // its own poll
      {12, 0, 2, true},   // two polls after it
      {13, 0, 2, false},  // three after
      {25, 10, 2, false},  // only a key's release lies ahead
  };
  long poll = 0;
  for (const Case& c : cases) {
    // The player only moves forward here, so the cases must be in rising order of poll. Equal
    // polls ask again without moving.
    while (poll < c.poll) {
      player.AfterPoll();
      ++poll;
    }
    EXPECT_EQ(player.PictureNear(c.before, c.after), c.near) << "poll " << c.poll << " before " << c.before;
  }
  player.Stop();
  EXPECT_FALSE(player.PictureNear(100, 100));
}

}  // namespace
