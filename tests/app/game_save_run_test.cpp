// The real program saves the demo on its third page with the quick-save button, quits, starts
// again, loads with the quick-load button and shows the third page again, with the party as it
// was saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <set>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "platform/text_encoding.h"
#include "scenario/save/save_thumbnail.h"

namespace {

// Text shown at once; the voices are switched off so nothing waits for them.
void WriteSettings(const std::filesystem::path& home) {
  const auto folder = home / "config/PellumorWorks/Vostrel";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.cfg") << "; test\nVOSTREL-SETTINGS 1\n\n[main]\n\"TextSpeed\"=dword:0000000c\n"
                                         << "\"MsgBtnAutoHide\"=dword:00000000\n";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
};

// The share of pixels of a rectangle whose colours differ by more than a small amount.
double Difference(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int differing = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t p = a.pixels[static_cast<std::size_t>(y) * a.w + x];
      const std::uint32_t q = b.pixels[static_cast<std::size_t>(y) * b.w + x];
      int d = 0;
      for (int shift : {0, 8, 16}) d = std::max(d, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                            static_cast<int>((q >> shift) & 0xFF)));
      differing += d > 48;
    }
  return static_cast<double>(differing) / ((x1 - x0) * (y1 - y0));
}

// White text in the lower window's text lines.
int LitText(const Picture& p) {
  int n = 0;
  for (int y = 476; y < 540; ++y)
    for (int x = 182; x < 700; ++x) {
      const std::uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.w + x];
      n += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
    }
  return n;
}

TEST(GameSaveRun, AQuickSaveOnTheThirdPageLoadsBackToTheThirdPage) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.draws_pixels = true;  // the save's thumbnail is read back from the drawn frame
  WriteSettings(scratch.path());
  // Pages 1 and 2 end with clicks in the picture, Return takes the first answer of the
  // choice between them; on page 3 the pointer goes to the quick-save button (712, 428)
  // and clicks it.
  const auto saving = scratch.path() / "save.txt";
  std::ofstream(saving) << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                        << "30 key RETURN down\n31 key RETURN up\n"
                        << "40 mouse left down\n41 mouse left up\n"
                        << "60 mouse move 312 228\n75 mouse left down\n76 mouse left up\n";
  const std::string before = (scratch.path() / "before.png").string();
  ASSERT_EQ(run.Run("--frames 110 --input " + saving.string() + " --capture " + before), 0) << run.Report();
  const std::string first = run.Log();
  ASSERT_NE(first.find("start: page 2 read\r\n"), std::string::npos) << first;
  ASSERT_EQ(first.find("start: page 3 read"), std::string::npos) << first;
  ASSERT_NE(first.find("ExecuteSlotCommand: save 40400: 0\r\n"), std::string::npos) << first;
  const auto saves = scratch.path() / "data/PellumorWorks/Vostrel/save";
  EXPECT_TRUE(std::filesystem::exists(saves / "save001.dat"));
  // The thumbnail is bound to slot 0 and shows the scenario screen (not one flat colour).
  save::ThumbnailContent thumbnail;
  ASSERT_TRUE(save::ParseThumbnailFile(
      reinterpret_cast<const std::uint8_t*>(ScratchFolder::Read((saves / "save001.bmp").string()).data()),
      std::filesystem::file_size(saves / "save001.bmp"), 0, &thumbnail));
  std::set<std::uint32_t> colours;
  for (std::size_t i = 54; i + 3 < thumbnail.bitmap.size(); i += 4)
    colours.insert(thumbnail.bitmap[i] | thumbnail.bitmap[i + 1] << 8 | thumbnail.bitmap[i + 2] << 16);
  EXPECT_GT(colours.size(), 50u);
  // The read pages were recorded.
  EXPECT_TRUE(std::filesystem::exists(saves / "save900.dat"));

  // The second run loads from page 1 with the quick-load button (816, 428).
  std::filesystem::remove(run.LogPath());
  const auto loading = scratch.path() / "load.txt";
  // Quick load asks first: the pointer leaves the box's buttons and Return answers yes.
  std::ofstream(loading) << "5 mouse move -2000 -2000\n6 mouse move 816 428\n30 mouse left down\n31 mouse left up\n"
                         << "35 mouse move -2000 -2000\n40 key RETURN down\n41 key RETURN up\n";
  const std::string after = (scratch.path() / "after.png").string();
  ASSERT_EQ(run.Run("--frames 100 --input " + loading.string() + " --capture " + after), 0) << run.Report();
  const std::string second = run.Log();
  ASSERT_NE(second.find("ExecuteSlotCommand: load 40200: 0\r\n"), std::string::npos) << second;
  // Only the replay went through page 2; the saved party came back (money 1000, not the 0 a
  // reset leaves), and no page was shown past the saved one.
  EXPECT_EQ(Count(second, "start: page 2 read\r\n"), 1u) << second;
  // The choice was answered from the saved answers, as it was answered before the save.
  EXPECT_EQ(Count(first, "start: choice\t0\t0\r\n"), 1u) << first;
  EXPECT_EQ(Count(second, "start: choice\t0\t0\r\n"), 1u) << second;
  EXPECT_EQ(Count(second, "start: morning\t1000\r\n"), 2u) << second;
  EXPECT_EQ(second.find("start: page 3 read"), std::string::npos) << second;
  EXPECT_EQ(second.find("error"), std::string::npos) << second;

  Picture a, b;
  ASSERT_TRUE(platform::ReadPngFile(before, &a.w, &a.h, &a.pixels));
  ASSERT_TRUE(platform::ReadPngFile(after, &b.w, &b.h, &b.pixels));
  ASSERT_EQ(a.w, b.w);
  ASSERT_EQ(a.h, b.h);
  // Both show the third page's line in the lower window, drawn alike.
  EXPECT_GT(LitText(a), 100);
  EXPECT_GT(LitText(b), 100);
  EXPECT_LT(Difference(a, b, 182, 452, 700, 540), 0.02);
}

// A quick save on the first page: its thumbnail's label is the page's text as shown, the
// day number of "#0" written with its value (the script sets "Result" to 3), not the word;
// its picture is the page as shown (the frame is copied only when the save reads it).
TEST(GameSaveRun, TheQuickSaveThumbnailHoldsThePageAsShown) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  run.draws_pixels = true;  // the save's thumbnail is read back from the drawn frame
  WriteSettings(scratch.path());
  const auto saving = scratch.path() / "save.txt";
  std::ofstream(saving) << "5 mouse move -2000 -2000\n6 mouse move 712 428\n20 mouse left down\n21 mouse left up\n";
  ASSERT_EQ(run.Run("--frames 40 --input " + saving.string()), 0) << run.Report();
  const std::string log = run.Log();
  ASSERT_NE(log.find("ExecuteSlotCommand: save 40400: 0\r\n"), std::string::npos) << log;
  ASSERT_EQ(log.find("start: page 1 read"), std::string::npos) << log;
  const auto thumbnail_file = scratch.path() / "data/PellumorWorks/Vostrel/save/save001.bmp";
  save::ThumbnailContent thumbnail;
  ASSERT_TRUE(save::ParseThumbnailFile(
      reinterpret_cast<const std::uint8_t*>(ScratchFolder::Read(thumbnail_file.string()).data()),
      std::filesystem::file_size(thumbnail_file), 0, &thumbnail));
  const std::string label = platform::Cp932ToUtf8(thumbnail.label);
  EXPECT_NE(label.find("星詠の塔へ。3日目の朝です。"), std::string::npos) << label;
  EXPECT_EQ(label.find('#'), std::string::npos) << label;

  // The thumbnail is the page's first picture (the run's third frame) at a quarter of its
  // size: the snapshot is held while the page's figures fade in, although the frames after it
  // drew over it before the save. Its sky and hills (above the message window) against that
  // frame, averaged over the 4 x 4 pixels of each of the thumbnail's.
  ScratchFolder firstScratch;
  GameRun first{firstScratch.path()};
  WriteSettings(firstScratch.path());
  const std::string shown = (firstScratch.path() / "shown.png").string();
  ASSERT_EQ(first.Run("--frames 3 --capture " + shown), 0) << first.Report();
  Picture frame;
  ASSERT_TRUE(platform::ReadPngFile(shown, &frame.w, &frame.h, &frame.pixels));
  ASSERT_EQ(frame.w, 1024);
  ASSERT_EQ(frame.h, 576);
  const int kWidth = 256, kHeight = 144, kRows = 100;
  ASSERT_EQ(thumbnail.bitmap.size(), 54u + kWidth * kHeight * 4u);
  const bool bottomUp = thumbnail.bitmap[25] < 0x80;  // the header's height is positive
  Picture small{kWidth, kRows, std::vector<std::uint32_t>(kWidth * kRows)};
  Picture averaged{kWidth, kRows, std::vector<std::uint32_t>(kWidth * kRows)};
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int row = bottomUp ? kHeight - 1 - y : y;
      const std::uint8_t* bgr = &thumbnail.bitmap[54 + (static_cast<std::size_t>(row) * kWidth + x) * 4];
      small.pixels[static_cast<std::size_t>(y) * kWidth + x] = bgr[0] | bgr[1] << 8 | bgr[2] << 16;
      std::uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          for (int k = 0; k < 3; ++k)
            sum[k] += (frame.pixels[static_cast<std::size_t>(y * 4 + dy) * frame.w + x * 4 + dx] >> (8 * k)) & 0xFF;
      averaged.pixels[static_cast<std::size_t>(y) * kWidth + x] = sum[0] / 16 | (sum[1] / 16) << 8 | (sum[2] / 16) << 16;
    }
  EXPECT_LT(Difference(averaged, small, 0, 0, kWidth, kRows), 0.02);
}

// The demo's road: right after a quick save on the third page, the quick-load question is
// answered by Return while the pointer still glides from the quick-load button onto the
// highlighted "はい", across "いいえ": the glide is the program's, not a hover, so Return
// answers yes and the load goes back to the third page.
TEST(GameSaveRun, ReturnRightAfterTheQuickLoadQuestionOpensAnswersTheHighlightedYes) {
  ScratchFolder scratch;
  GameRun run = DemoRun(scratch.path());
  const auto input = scratch.path() / "input.txt";
  std::vector<std::string> lines;
  for (const char* line : kQuickSaveLoad) {
    char* rest = nullptr;
    const long frame = std::strtol(line, &rest, 10);
    lines.push_back(std::to_string(kQuickSaveLoadAt + frame) + rest);
  }
  WriteOpeningUntil(input, kQuickSaveLoadAt, lines);
  ASSERT_EQ(run.Run("--frames " + std::to_string(kQuickSaveLoadAt + kQuickSaveLoadFrames) + " --input " +
                    input.string()),
            0)
      << run.Report();
  const std::string log = run.Log();
  ASSERT_NE(log.find("ExecuteSlotCommand: save 40400: 0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ExecuteSlotCommand: load 40200: 0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ExecuteSlotCommand: load 40200: -1"), std::string::npos) << log;
  // The load replayed the pages before the saved one.
  EXPECT_EQ(Count(log, "start: page 2 read\r\n"), 2u) << log;
}

// Lit (near white) pixels of a rectangle.
int Lit(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.w + x];
      n += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
    }
  return n;
}

// Dark pixels of a rectangle (text drawn without its window shows as black strokes).
int Dark(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.w + x];
      n += ((c >> 16) & 0xFF) < 0x20 && ((c >> 8) & 0xFF) < 0x20 && (c & 0xFF) < 0x20;
    }
  return n;
}

// The backlog rows the state dump (Shift+PrintScreen with the backlog open) wrote, from
// "ScreenInfo" on, as UTF-8.
std::string BacklogDump(const std::string& log) {
  const std::size_t at = log.find("ScreenInfo");
  return at == std::string::npos ? std::string() : platform::Cp932ToUtf8(log.substr(at));
}

// The second page stands in the upper window, with the button bar over it (not floating where
// the lower window would be): a quick save there loads back into the upper window, its text
// inside the window and the page-end mark under it. Before the save the backlog holds what was
// read from the first page on, one entry for each speaker as shown, words such as "#0" with the
// value shown, and the choice's answer; after the load it holds the saved page's text alone, in
// order: the replay of the pages before it records nothing, and the choice on the saved page,
// answered from the saved answers, adds no answer.
TEST(GameSaveRun, AQuickLoadInTheUpperWindowDrawsItsPageAndTheBacklogHoldsTheSavedPage) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  WriteSettings(scratch.path());
  // Page 1 ends with a click, Return answers the choice, the quick-save button (712, 42, the
  // bar over the upper window) is clicked on page 2 and F5 opens the backlog, which the state
  // dump then writes to the log.
  const auto saving = scratch.path() / "save.txt";
  std::ofstream(saving) << "5 mouse move -2000 -2000\n6 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                        << "30 key RETURN down\n31 key RETURN up\n"
                        << "40 mouse move 312 -158\n55 mouse left down\n56 mouse left up\n"
                        << "70 key F5 down\n71 key F5 up\n80 key LSHIFT down\n81 key SYSRQ down\n82 key SYSRQ up\n"
                        << "83 key LSHIFT up\n";
  ASSERT_EQ(run.Run("--frames 90 --input " + saving.string()), 0) << run.Err();
  ASSERT_NE(run.Log().find("ExecuteSlotCommand: save 40400: 0\r\n"), std::string::npos) << run.Log();
  const std::string first = BacklogDump(run.Log());
  // The first page showed "3" for "#0" (the script's Result then), and so does its entry.
  EXPECT_NE(first.find("[FF6060]3[]日目の朝です。"), std::string::npos) << first;
  EXPECT_NE(first.find(" name  : ミラ\r\n msg   : どちらへ向かいますか？\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" name  : 選択\r\n msg   :  塔の上へ \r\n"), std::string::npos) << first;

  // The load shows the saved page again.
  std::filesystem::remove(run.LogPath());
  // Quick load asks first: the pointer leaves the box's buttons and Return answers yes.
  const std::string load = "5 mouse move -2000 -2000\n6 mouse move 816 428\n30 mouse left down\n31 mouse left up\n"
                           "35 mouse move -2000 -2000\n40 key RETURN down\n41 key RETURN up\n";
  const auto loading = scratch.path() / "load.txt";
  std::ofstream(loading) << load;
  const std::string after = (scratch.path() / "after.png").string();
  ASSERT_EQ(run.Run("--frames 90 --input " + loading.string() + " --capture " + after), 0) << run.Err();
  ASSERT_NE(run.Log().find("ExecuteSlotCommand: load 40200: 0\r\n"), std::string::npos) << run.Log();

  // The load replays the script silently: no frame is drawn between the first page, the
  // question, its answer and the old master's line. The first page was passed on the way and is
  // not recorded; the saved page's question and line are two entries in the order they were
  // read, with no answer between them.
  std::filesystem::remove(run.LogPath());
  std::ofstream(loading) << load << "60 key F5 down\n61 key F5 up\n70 key LSHIFT down\n71 key SYSRQ down\n"
                         << "72 key SYSRQ up\n73 key LSHIFT up\n";
  ASSERT_EQ(run.Run("--frames 80 --input " + loading.string()), 0) << run.Err();
  const std::string second = BacklogDump(run.Log());
  EXPECT_NE(second.find(" name  : ミラ\r\n msg   : どちらへ向かいますか？\r\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("選択"), std::string::npos) << second;
  EXPECT_EQ(second.find(" 塔の上へ "), std::string::npos) << second;
  EXPECT_NE(second.find(" name  : 老師\r\n voice : zm_0001\r\n msg   : 「塔の上じゃな。"), std::string::npos)
      << second;
  EXPECT_NE(run.Log().find("backlog: open at the newest, 2 entries\r\n"), std::string::npos) << run.Log();
  EXPECT_EQ(second.find("日目の朝です。"), std::string::npos) << second;
  const std::size_t read[] = {second.find("どちらへ向かいますか？"), second.find("「塔の上じゃな。")};
  for (std::size_t i = 0; i < std::size(read); ++i) {
    EXPECT_NE(read[i], std::string::npos) << i << second;
    if (i > 0) {
      EXPECT_LT(read[i - 1], read[i]) << i << second;
    }
  }

  Picture b;
  ASSERT_TRUE(platform::ReadPngFile(after, &b.w, &b.h, &b.pixels));
  ASSERT_EQ(b.w, 1024);
  // The upper window spans y 54-182; its text line stands at y 85, from x 182.
  EXPECT_GT(Lit(b, 182, 90, 700, 125), 100);
  // Nothing of the page is drawn above the window.
  EXPECT_LT(Dark(b, 0, 0, 700, 50), 20);
  // The button bar's labels stand over the upper window, none where the lower window would be.
  EXPECT_GT(Lit(b, 430, 34, 840, 50), 100);
  EXPECT_EQ(Lit(b, 430, 418, 840, 438), 0);
  // The page waits for the reader with its page-end mark left of and above anchor 0 (842, 177).
  EXPECT_GT(Lit(b, 810, 150, 842, 177), 10);
}

}  // namespace
