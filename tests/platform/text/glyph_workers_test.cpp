// Glyphs rendered ahead on the glyph workers: the coverage taken from a batch is the very
// coverage the font's own face renders, whichever thread rendered it, in whatever order the
// results are taken, for the font kinds that render differently (synthetic bold, italic,
// one bit per pixel) and for characters without ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_literal.h"
#include "platform/text/glyph_workers.h"
#include "platform/text/text_engine.h"
#include "platform/text/text_font.h"
#include "platform/text_encoding.h"

namespace {

using namespace platform::text;

struct Rendered {
  Status status = Status::GenericError;
  int left = 0, top = 0, width = 0, height = 0;
  bool oneBit = false;
  std::vector<unsigned> values;
  bool operator==(const Rendered&) const = default;
};

Rendered Copy(Status status, const GlyphCoverage& g) {
  Rendered r{status, g.left, g.top, g.width, g.height, g.oneBit, {}};
  if (g.rows)
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x) r.values.push_back(g.At(x, y));
  return r;
}

class GlyphWorkersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartEngine(), Status::Ok); }
  void TearDown() override { StopEngine(); }
};

TEST_F(GlyphWorkersTest, BatchesGiveTheFontsOwnCoverageInAnyTakingOrder) {
  std::u16string text = platform::Cp932ToUtf16(Sjis("春夏秋冬東西南北山川海空雨雪風花金銀 A　あ"));
  std::vector<char32_t> characters(text.begin(), text.end());
  characters.push_back(characters[0]);  // a repeat
  const struct {
    const char* face;
    int em;
    bool bold, italic, antialias;
  } kinds[] = {{"ＭＳ ゴシック", 20, true, false, true},
               {"ＭＳ ゴシック", 13, false, true, true},
               {"ＭＳ ゴシック", 16, false, false, false}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(std::to_string(kind.em));
    FontRequest request{Sjis(kind.face), kind.em, kind.bold, kind.italic, kind.antialias};
    Status status = Status::GenericError;
    auto font = TextFont::Create(request, &status);
    ASSERT_EQ(status, Status::Ok);
    std::vector<Rendered> expected;
    for (char32_t c : characters) {
      GlyphCoverage g;
      Status s = font->Render(c, -font->Padding(), 0.0f, &g);
      expected.push_back(Copy(s, g));
    }
    EXPECT_TRUE(expected[18].values.empty());  // the space leaves no ink
    // From the front (mostly rendered by workers) and from the back (the taker renders the
    // ones no worker has reached); each result read twice.
    for (bool backwards : {false, true}) {
      auto batch = GlyphBatch::Start(*font, characters, -font->Padding(), 0.0f);
      ASSERT_EQ(batch->Size(), characters.size());
      for (std::size_t k = 0; k < characters.size(); ++k) {
        const std::size_t i = backwards ? characters.size() - 1 - k : k;
        GlyphCoverage g;
        Status s = batch->Take(i, &g);
        EXPECT_EQ(Copy(s, g), expected[i]) << "character " << i;
      }
      GlyphCoverage again;
      EXPECT_EQ(Copy(batch->Take(3, &again), again), expected[3]);
    }
  }
}

TEST_F(GlyphWorkersTest, ABatchLeftUnreadEndsCleanlyAndWorkersRestartAfterAStop) {
  FontRequest request{Sjis("ＭＳ ゴシック"), 20, false, false, true};
  auto font = TextFont::Create(request, nullptr);
  ASSERT_TRUE(font);
  std::vector<char32_t> many(300, U'漢');
  { auto unread = GlyphBatch::Start(*font, many, 0.0f, 0.0f); }
  StopGlyphWorkers();
  auto batch = GlyphBatch::Start(*font, {U'字', U'漢'}, 0.0f, 0.0f);
  GlyphCoverage g, own;
  ASSERT_EQ(batch->Take(1, &g), Status::Ok);
  const Rendered taken = Copy(Status::Ok, g);
  ASSERT_EQ(font->Render(U'漢', 0.0f, 0.0f, &own), Status::Ok);
  EXPECT_EQ(taken, Copy(Status::Ok, own));
  EXPECT_EQ(batch->Take(5, &g), Status::InvalidParameter);
}

}  // namespace
