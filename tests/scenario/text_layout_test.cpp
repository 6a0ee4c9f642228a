// Laying CP932 text out: where lines break and where each glyph goes, kinsoku, ruby, colour
// tags, global words, line ends and rejected bytes; the markup strip and the name plates.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/d3d_font.h"
#include "scenario/global_words.h"
#include "scenario/message_window.h"
#include "scenario/page_commands.h"
#include "scenario/name_plates.h"
#include "scenario/text_layout.h"
#include "scenario/text_queue.h"
#include "scenario_fixture.h"
#include "script/script_vars.h"

namespace {

const std::string A = "\x82\xA0";         // あ
const std::string kClose = "\x81\x76";    // 」
const std::string kStop = "\x81\x42";     // 。
const std::string kOpen = "\x81\x75";     // 「
const std::string kStar = "\x90\xAF\x89\x72";       // 星詠
const std::string kReading = "\x82\xD9\x82\xB5\x82\xE6\x82\xDD";  // ほしよみ

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TextLayoutTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    g_Settings.TextSpeed = 0;  // typed, so every glyph is a piece with its place
    ComputeDefaultGeometry(0);
  }
  struct Result {
    bool ok;
    std::size_t position;
    std::string texts;  // pieces joined by "|"
    std::string xs;     // their x positions
  };
  static Result Lay(const std::string& text, std::uint32_t colour = 0xFFFFFFFF) {
    ResetTextQueue();
    std::string line;
    std::size_t position = 0;
    Result r;
    r.ok = LayoutTextLine(0, 0, text, &position, line, colour, true, DrawMessageGlyph, nullptr, true);
    r.position = position;
    for (const TextPiece& p : TextQueueState().pieces) {
      r.texts += (r.texts.empty() ? "" : "|") + p.text;
      r.xs += (r.xs.empty() ? "" : " ") + std::to_string(p.x);
    }
    return r;
  }
};

TEST_F(TextLayoutTest, LinesBreakAtTheColumnsWithKinsokuAndMarkupTakesNoRoom) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::size_t position;
    std::string texts;
    std::string xs;  // "" = not checked
  };
  SetScriptVar("Result", 42);
  const Case cases[] = {
      {"plain", A + A + A, true, 7, A + "|" + A + "|" + A, "0 22 44"},
      {"full line", Repeat(A, 31), true, 58, "", ""},
      {"a full stop hangs", Repeat(A, 29) + kStop + A, true, 60, "", ""},
      {"a closing bracket before a stop moves", Repeat(A, 29) + kClose + kStop, true, 58, "", ""},
      {"colour tags", "[FF0000]" + A + "[]" + A, true, 8 + 2 + 2 + 2 + 1, A + "|" + A, "0 22"},
      {"global word", "#0" + A, true, 5, "4|2|" + A, "0 11 22"},
      {"escaped line end", "ab\\ncd", true, 4, "a|b", "0 11"},
      {"CR LF", "ab\r\ncd", true, 4, "a|b", "0 11"},
      {"rejected byte", "a\x01" "b", false, 4, "a| |b", "0 11 22"},
      {"unterminated tag", "a[12" + A, true, 7, "a", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Lay(c.text);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.position, c.position);
    if (!c.texts.empty()) { EXPECT_EQ(r.texts, c.texts); }
    if (!c.xs.empty()) { EXPECT_EQ(r.xs, c.xs); }
  }
  // The hanging stop makes 30 pieces; the moved bracket leaves 29.
  EXPECT_EQ(TextQueueState().pieces.size(), 1u);
  Lay(Repeat(A, 29) + kStop + A);
  EXPECT_EQ(TextQueueState().pieces.size(), 30u);
  Lay(Repeat(A, 29) + kClose + kStop);
  EXPECT_EQ(TextQueueState().pieces.size(), 29u);
}

TEST_F(TextLayoutTest, RubySpreadsOverItsBaseAndIsLeftOutWhenSwitchedOff) {
  g_Settings.MsgUseRuby = 1;
  Result r = Lay("{" + kStar + "/" + kReading + "}");
  // Base glyphs first, then the four kana each centred on a quarter of the base's 44 pixels.
  EXPECT_EQ(r.xs, "0 22 1 12 23 34");
  EXPECT_EQ(TextQueueState().pieces[2].y, 1 - 9);
  EXPECT_EQ(TextQueueState().pieces[2].font, RubyFont(0));
  g_Settings.MsgUseRuby = 0;
  r = Lay("{" + kStar + "/" + kReading + "}");
  EXPECT_EQ(r.texts, kStar.substr(0, 2) + "|" + kStar.substr(2, 2));
  // A ruby group that does not fit moves to the next line whole.
  r = Lay(Repeat(A, 28) + "{" + kStar + "/" + kReading + "}");
  EXPECT_EQ(r.position, 56u);
}

TEST_F(TextLayoutTest, TheLineHeadIndentFollowsTheFirstCharacter) {
  g_Settings.TextSpeed = 12;  // drawn at once, a line at a time
  StartScript(R"(top = function() _text(")" + kOpen + A + R"(") _text(")" + A + R"(") page(1) end,)");
  Frame(0.0);
  const std::string drawn = GetMessageWindow(0).drawnText;
  // "「あ" has no indent; "あ" gets the full-width space.
  EXPECT_EQ(drawn, kOpen + A + "\x81\x40" + A);
}

TEST_F(TextLayoutTest, APagesGlyphsAreAllCachedBeforeItsFirstLineIsDrawn) {
  // The name as its plate shows it, the line-head indent, ruby base and reading, a colour tag
  // and a global word: drawing the page after the precache caches nothing more in either font.
  g_Settings.TextSpeed = 12;
  g_Settings.MsgUseRuby = 1;
  SetScriptVar("Result", 3);
  const int index = CurrentMessageWindowIndex();
  MessageWindow& w = GetMessageWindow(index);
  w.speaker = "\x83\x7E\x83\x89";  // ミラ
  const std::vector<std::string> lines = {"{" + kStar + "/" + kReading + "}" + A + "[FF6060]#0[]" + kStop,
                                          "\x93\x83" + A + kClose};  // 塔あ」
  D3DFont* font = MessageFont(index);
  D3DFont* ruby = RubyFont(index);
  ASSERT_TRUE(font && ruby);
  auto filled = [](const D3DFont* f) {
    std::vector<std::pair<UINT, std::uint64_t>> slots;
    for (const D3DFontSlot& slot : f->slots)
      if (slot.cachedAt) slots.emplace_back(slot.code, slot.cachedAt);
    return slots;
  };
  const auto fontBefore = filled(font), rubyBefore = filled(ruby);
  std::vector<std::string> expanded;
  for (const std::string& line : lines) expanded.push_back(ExpandGlobalWords(line));
  PrecacheMessageGlyphs(expanded, w.speaker, font);
  const auto fontCached = filled(font), rubyCached = filled(ruby);
  EXPECT_GT(fontCached.size(), fontBefore.size() + 5);
  EXPECT_EQ(rubyCached.size(), rubyBefore.size() + 4);  // ほ し よ み
  w.pendingLines = lines;
  FlushPendingLines();
  MakeAllTextDue();
  FireDueTextPieces();
  EXPECT_NE(w.drawnText.find(kReading.substr(0, 2)), std::string::npos) << w.drawnText;
  EXPECT_NE(w.drawnText.find("\x81\x40"), std::string::npos) << w.drawnText;  // the indent
  EXPECT_EQ(filled(font), fontCached);
  EXPECT_EQ(filled(ruby), rubyCached);
  ClearScriptVars();
}

TEST_F(TextLayoutTest, AWordThatIsNotThereIsToldOnceWhenQueuedAndOnceWhenLaidOut) {
  // The thumbnail's label reads the words as the line is queued; the glyph caches and the
  // layout share one reading when the page is flushed.
  g_Settings.TextSpeed = 12;
  StartScript(R"(top = function() _text("abc #7 def") _text("#8") page(1) end,)");
  Frame(0.0);
  const std::string log = LogText();
  auto count = [&log](const std::string& line) {
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("GetGlobalWord: error. no(7)"), 2) << log;
  EXPECT_EQ(count("GetGlobalWord: error. no(8)"), 2) << log;
  EXPECT_EQ(GetMessageWindow(0).drawnText, "\x81\x40" "abc  def") << log;  // the indent, then the line
}

TEST(MessageMarkup, StrippingAndExpandingKeepOnlyWhatIsShown) {
  SetScriptVar("Result", -5);
  SetScriptVar("Code", 7);
  EXPECT_EQ(ExpandGlobalWords("a#0b#1c#"), "a-5b7c-5");
  EXPECT_EQ(ExpandGlobalWords("#2"), "4294967291");
  EXPECT_EQ(GetGlobalWord(9), "");
  // Two base characters with a reading, two more characters and a tag: 8 bytes.
  EXPECT_EQ(StripMessageMarkup("{" + kStar + "/" + kReading + "}" + A + A + "[FF0000]").size(), 8u);
  EXPECT_EQ(StripMessageMarkup("ab{cd"), "ab");
  EXPECT_EQ(StripMessageMarkup("ab[12"), "ab");
  // Expanded text keeps what it has: it reads no word again.
  EXPECT_EQ(StripExpandedMarkup("{" + kStar + "/" + kReading + "}#0[FF0000]"), kStar + "#0");
  // Long texts are not cut.
  EXPECT_EQ(ExpandGlobalWords(std::string(10000, 'x')).size(), 10000u);
  ClearScriptVars();
}

TEST(NamePlates, RecordsAreReadWholeAndTheTemplateIsFilledByOwnCode) {
  std::string file(72 * 2, '\0');
  file.replace(0, 1, "*");
  file.replace(32, 2, "%s");
  file.replace(72, 32, std::string(32, 'N'));  // a name with no terminator in its field
  file.replace(72 + 32, 10, "<%s%%%d%n>");
  file[72 + 64] = 2;
  file[72 + 68] = '\x80';
  file[72 + 71] = '\xFF';
  const auto plates = ParseNamePlates(reinterpret_cast<const std::uint8_t*>(file.data()), file.size() + 5);
  ASSERT_EQ(plates.size(), 2u);
  EXPECT_EQ(plates[1].name, std::string(32, 'N'));
  EXPECT_EQ(plates[1].indent, 2);
  EXPECT_EQ(plates[1].colour, 0xFF000080u);
  EXPECT_EQ(ApplyNamePlate(plates[1], "Mira"), "<Mira%%d%n>");
  // A short or missing file gives the default plate.
  const auto fallback = ParseNamePlates(reinterpret_cast<const std::uint8_t*>(file.data()), 71);
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback[0].name, "*");
  EXPECT_EQ(ApplyNamePlate(fallback[0], "x"), "x");
}

}  // namespace
