/*
 * Builds staff roll files in memory from fixed-size records, loads them into a CStaffRoll and
 * checks the times, positions and log lines that result. Record packs one entry, the fixture's
 * Layout supplies measuring and picture functions with round sizes, and Load joins the two. A type
 * 0 record sets the music time at which the block starts and type 1 its duration, so the expected
 * times follow from those two, the roll's own start and the pixel length L. Only the last test
 * advances the roll; the others read what Load left pending.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../core/files/files_fixture.h"
#include "frontend/title/staff_roll.h"
#include "graphics/d3d_texture.h"

namespace {

// Packs the type in bytes 0 to 3, the value in 4 to 7, the alignment letter at 8 and the text from
// 9 on. The zero fill terminates the text, which must therefore be shorter than the 256 bytes left
// in a 265-byte record.
std::string Record(std::int32_t type, std::int32_t value, char align = 'C', const char* text = "") {
  std::string r(kStaffRecordSize, '\0');
  std::memcpy(r.data(), &type, 4);
  std::memcpy(r.data() + 4, &value, 4);
  r[8] = align;
  std::memcpy(r.data() + 9, text, std::strlen(text));
  return r;
}

class StaffRollLoad : public FilesFixture {
 protected:
  // Text 10 pixels a character; pictures 100 x 50 except "missing".
  StaffLayout Layout() {
    StaffLayout l;
    l.scale = 1.0;
    l.screenHeight = 576;
    l.view = RECT{0, 0, 1024, 576};
    // The font number is ignored, so the width depends on length alone: "abcd" measures 40.
    l.measure = [](int, const std::string& text) { return static_cast<int>(text.size()) * 10; };
    l.picture = [](const std::string& name, int* w, int* h) -> D3DTexture* {
      // Null reports a picture that cannot be loaded; w and h are then left untouched.
      if (name == "missing") return nullptr;
      *w = 100, *h = 50;
      return new D3DTexture;
    };
    return l;
  }
  bool Load(CStaffRoll& roll, const std::string& file) {
    return roll.Load(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), Layout());
  }
};

// Line heights 60, 48, 28, 20 and 16 at scale 1: two lines of font 0 and a last record of
// 80 give L = 200; the block runs 1000 ms from music time 500.
TEST_F(StaffRollLoad, AGoodRollTimesItsLinesAgainstTheMusic) {
  CStaffRoll roll(100, false);
  const std::string file = Record(0, 500) + Record(1, 1000) + Record(10, 0, 'C', "abcd") +
                           Record(10, 0, 'L', "x") + Record(10, 0, 'R', "xy") + Record(100, 20) +
                           Record(20, 0, 'C', "pic") + Record(23, 300, 'C', "still") + Record(26, 200, 'C', "still") +
                           Record(101, 0);
  // L = 60 * 3 + 20 = 200
  ASSERT_TRUE(Load(roll, file));
  ASSERT_EQ(roll.pendingTexts.size(), 3u);
  const StaffText& first = roll.pendingTexts.front();
  EXPECT_DOUBLE_EQ(first.appear, 400);                           // g = 500 - 100, y = 0
  // The line travels two screen heights, 1152 pixels, at 200 pixels per 1000 ms. That takes 5760
  // ms, so it leaves at 6160.
  EXPECT_DOUBLE_EQ(first.leave, 1000.0 * (2 * 576) / 200 + 400);
  EXPECT_EQ(first.x, (1024 - 40) / 2);
  EXPECT_EQ(std::next(roll.pendingTexts.begin())->x, 10);        // margin int(scale * 10)
  EXPECT_EQ(roll.pendingTexts.back().x, 1024 - 20 - 10);
  // The two "still" records become one picture, so three picture records leave two entries.
  ASSERT_EQ(roll.pendingPictures.size(), 2u);
  const StaffPicture& scrolling = roll.pendingPictures.front();
  EXPECT_EQ(scrolling.x, (1024 - 100) / 2);
  // The picture comes after all 200 pixels of text and space, so it appears one block duration
  // after the first line, at 1400.
  EXPECT_DOUBLE_EQ(scrolling.appear, 1000.0 * 200 / 200 + 400);
  const StaffPicture& still = roll.pendingPictures.back();
  // Record 23 carries the fade-in time and record 26 the fade-out; the picture leaves when the
  // block ends, at 400 + 1000.
  EXPECT_DOUBLE_EQ(still.fadeIn, 300);
  EXPECT_DOUBLE_EQ(still.fadeOut, 200);
  EXPECT_DOUBLE_EQ(still.leave, 1400);
  EXPECT_DOUBLE_EQ(roll.endTime, 1400);
  EXPECT_EQ(LogText().find("error"), std::string::npos) << LogText();
}

TEST_F(StaffRollLoad, BadFilesAreRefusedOrPlayWhatTheyCan) {
  struct Case {
    const char* name;
    std::string file;
    bool loads;
    const char* log;
  } cases[] = {
      {"empty", "", false, "SSRData load error(size:0 265)"},
      {"bad size", Record(0, 0) + "x", false, "SSRData load error(size:266 265)"},
      // No text and no space: the roll has no length to time anything against.
      {"no length", Record(0, 0) + Record(1, 1000) + Record(101, 0), false, "SSRData load error(no length)"},
      {"unmatched end of picture", Record(1, 1000) + Record(10, 0, 'C', "a") + Record(26, 100, 'C', "none") +
           Record(101, 0), true, ""},
      {"missing picture", Record(1, 1000) + Record(21, 0, 'C', "missing") + Record(10, 0, 'C', "a") + Record(101, 0),
       true, "staffroll visual load error(missing)"},
      {"bad alignment", Record(1, 1000) + Record(10, 0, 'C', "a") + Record(10, 0, 'Q', "b") + Record(101, 0), true,
       "font pos err(Q)"},
      {"unknown type", Record(1, 1000) + Record(10, 0, 'C', "a") + Record(7, 0) + Record(101, 0), true,
       "EndingData Error!"},
      // Lengths that do not add up: a space after the last record is counted only once.
      {"lengths differ", Record(1, 1000) + Record(10, 0, 'C', "a") + Record(101, 10) + Record(101, 10), true,
       "font time error(80 - 70)"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a line logged by an earlier one cannot satisfy the search
    // below.
    ClearLogText();
    CStaffRoll roll(0, false);
    EXPECT_EQ(Load(roll, c.file), c.loads) << c.name;
    if (*c.log) { EXPECT_NE(LogText().find(c.log), std::string::npos) << c.name << ": " << LogText(); }
    // Whatever loaded has an end: the roll always finishes.
    if (c.loads) { EXPECT_LT(roll.endTime, kStaffNever) << c.name; }
  }
}

TEST_F(StaffRollLoad, NoLastRecordEndsWhenTheLastLineHasLeft) {
  CStaffRoll roll(0, false);
  // With no type 101 record to mark the end, the leave time of the last text serves instead.
  ASSERT_TRUE(Load(roll, Record(1, 1000) + Record(10, 0, 'C', "a") + Record(100, 40)));
  EXPECT_DOUBLE_EQ(roll.endTime, roll.pendingTexts.back().leave);
  EXPECT_NE(LogText().find("no last record"), std::string::npos);
}

TEST_F(StaffRollLoad, ABlockStartingBeforeTheRollIsShortened) {
  CStaffRoll roll(700, false);
  ASSERT_TRUE(Load(roll, Record(0, 200) + Record(1, 1000) + Record(10, 0, 'C', "a") + Record(101, 0)));
  // g = 200 - 700 = -500: the block starts at once and runs the 500 ms left.
  EXPECT_DOUBLE_EQ(roll.pendingTexts.front().appear, 0);
  EXPECT_DOUBLE_EQ(roll.endTime, 500);
}

TEST_F(StaffRollLoad, RollTimeFollowsTheMusicOrTheClockWithoutIt) {
  CStaffRoll roll(1000, false);
  // The block starts at 1000 - 1000 = 0 and lasts 2000 ms, so the roll ends at 2000.
  ASSERT_TRUE(Load(roll, Record(0, 1000) + Record(1, 2000) + Record(10, 0, 'C', "a") + Record(101, 0)));
  EXPECT_DOUBLE_EQ(roll.Now(), 0);
  roll.Advance(0.5, 1300);  // music plays: its clock rules
  EXPECT_DOUBLE_EQ(roll.Now(), 300);
  roll.Advance(0.5, 0);  // the music stopped: the frame time carries the roll on
  EXPECT_DOUBLE_EQ(roll.Now(), 800);
  EXPECT_FALSE(roll.Ended());
  // The 1200 ms left after 800 take about 72 frames; the bound of 100 keeps a roll that fails to
  // end from hanging the test.
  for (int i = 0; i < 100 && !roll.Ended(); ++i) roll.Advance(1.0 / 60, 0);
  EXPECT_TRUE(roll.Ended());
  EXPECT_DOUBLE_EQ(roll.Now(), roll.endTime);
}

}  // namespace
