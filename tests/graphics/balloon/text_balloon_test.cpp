// Text balloons: the anchoring rule, sizes measured from texts, keeping inside the view,
// drawing once per frame whoever draws, the owner's callbacks, Close, and one golden frame.
#include <map>

#include "balloon_fixture.h"

namespace {

std::map<int, std::vector<int>> g_calls;  // user data → callback codes
std::map<int, std::pair<int, int>> g_origins;
int g_ownerDraws = 0;  // what code 1 answers

int Record(CTextBalloon*, int code, void* argument, int userData) {
  g_calls[userData].push_back(code);
  if (code == 2) {
    auto* origin = static_cast<int*>(argument);
    g_origins[userData] = {origin[0], origin[1]};
  }
  if (code == 3) return 40 + userData;
  return code == 1 ? g_ownerDraws : 0;
}

int Count(int userData, int code) {
  int n = 0;
  for (int c : g_calls[userData]) n += c == code;
  return n;
}

class TextBalloon : public BalloonTest {
 protected:
  void SetUp() override {
    BalloonTest::SetUp();
    g_calls.clear();
    g_origins.clear();
    g_ownerDraws = 0;
  }
  CTextBalloon* Watched(CTextBalloon* b, int userData) {
    b->callback = Record;
    b->userData = userData;
    return b;
  }
};

TEST_F(TextBalloon, SizedBalloonsFollowTheAnchoringRule) {
  // Cells of 4 x 4; content 40 x 20 gives 48 x 32 (two side cells, three rows of cells).
  struct Case {
    int x, y, w;
    int noTail;
    RECT expected;
  } cases[] = {
      {100, 100, 40, 0, {76, 64, 124, 96}},   // room above: above, the tail reaching down to y
      {100, 32, 40, 0, {76, -4, 124, 28}},
      {100, 31, 40, 0, {76, 32, 124, 64}},    // no room: below, one line height and a cell down
      {100, 10, 40, 0, {76, 11, 124, 43}},
      {100, 100, 40, 1, {76, 72, 124, 104}},  // without a tail it sits two cells lower
      {100, 10, 40, 1, {76, 19, 124, 51}},
      {100, 100, 41, 0, {76, 64, 125, 96}},   // odd widths: half rounded toward zero
      {-3, 100, 40, 0, {-27, 64, 21, 96}},
  };
  for (const auto& c : cases) {
    CTextBalloon* b = CTextBalloon::Create(c.x, c.y, c.w, 20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->CellWidth(), 4);
    EXPECT_EQ(b->contentWidth, c.w);
    EXPECT_EQ(b->contentHeight, 20);
    b->noTail = c.noTail;
    b->SetAnchor(c.x, c.y);
    EXPECT_EQ(b->rect.left, c.expected.left) << c.x << "," << c.y;
    EXPECT_EQ(b->rect.top, c.expected.top) << c.x << "," << c.y << " no tail " << c.noTail;
    EXPECT_EQ(b->rect.right, c.expected.right);
    EXPECT_EQ(b->rect.bottom, c.expected.bottom);
    EXPECT_EQ(b->anchorX, c.x);
  }
  EXPECT_EQ(CTextBalloon::LiveList().size(), std::size(cases));
}

TEST_F(TextBalloon, TextBalloonsMeasureTheirLines) {
  struct Case {
    const char* text;
    int width, lines;
  } cases[] = {
      {"abcd", 4, 1},
      {"ab/cd", 2, 2},                      // "/" breaks lines at creation
      {"ab\ncdef", 4, 2},
      {"a\n\nb", 1, 3},                     // an empty line counts
      {"[ff0000]abcd[]", 4, 1},             // colour tags take no room
      {"\x81\x5B" "abc", 5, 1},             // a double-byte character whose second byte is "["
      {"\x82\xA0\x82\xA2\n\x82\xA4", 4, 2}, // two and one double-byte characters
      {"", 0, 1},
  };
  const LOGFONTA font = Gothic(16);
  std::map<std::string, LONG> widths;
  for (const auto& c : cases) {
    CTextBalloon* b = CTextBalloon::CreateWithText(100, 300, c.text, &font);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->contentWidth, c.width) << c.text;
    EXPECT_EQ(b->contentHeight, c.lines) << c.text;
    EXPECT_EQ(b->body, c.text);
    ASSERT_NE(b->font, nullptr);
    EXPECT_GT(b->lineHeight, 16) << "1.2 times the text's height";
    EXPECT_EQ(b->rect.bottom - b->rect.top, b->lineHeight * c.lines + 8) << c.text;
    widths[c.text] = b->rect.right - b->rect.left;
  }
  // The width is the extent of the stripped text's first (longest line's count) bytes.
  EXPECT_EQ(widths["[ff0000]abcd[]"], widths["abcd"]);
  EXPECT_EQ(widths["ab\ncdef"], widths["abcd"]);
  EXPECT_LT(widths["ab/cd"], widths["abcd"]);
  EXPECT_EQ(widths[""], 8);
  // A monospaced face: two full-width characters measure as four half-width ones, less the
  // pixel that bold widening adds to each character.
  EXPECT_EQ(widths["\x82\xA0\x82\xA2\n\x82\xA4"] + 2, widths["abcd"]);

  // The default description: bold Gothic of 20 at the view's scale.
  UpdateView(512, 288);
  CTextBalloon* b = CTextBalloon::CreateWithText(100, 100, "abc", nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->font->record.lfHeight, 10);
  EXPECT_EQ(b->font->record.lfWeight, FW_BOLD);
  EXPECT_STREQ(b->font->record.lfFaceName, Sjis("ＭＳ ゴシック"));
}

TEST_F(TextBalloon, EachBalloonIsDrawnOncePerFrameByItsOwnerOrByDrawAll) {
  CTextBalloon* a = Watched(CTextBalloon::Create(200, 200, 40, 20), 1);
  CTextBalloon* b = Watched(CTextBalloon::Create(400, 200, 40, 20), 2);
  // Frame 1: the owner draws a during the scene; DrawAll draws only b.
  CTextBalloon::ClearDrawnFlags();
  a->Draw();
  CTextBalloon::DrawAll();
  EXPECT_EQ(Count(1, 1), 1);
  EXPECT_EQ(Count(2, 1), 1);
  // Frame 2: nobody else draws; DrawAll draws both.
  CTextBalloon::ClearDrawnFlags();
  CTextBalloon::DrawAll();
  CTextBalloon::DrawAll();  // a second pass in the same frame draws nothing
  EXPECT_EQ(Count(1, 1), 2);
  EXPECT_EQ(Count(2, 1), 2);
  // Frame 3: a hidden balloon is left alone.
  b->flags |= kBalloonHidden;
  CTextBalloon::ClearDrawnFlags();
  CTextBalloon::DrawAll();
  EXPECT_EQ(Count(1, 1), 3);
  EXPECT_EQ(Count(2, 1), 2);
  EXPECT_EQ(Count(1, 2), 3) << "code 2 follows every draw";

  // An owner that answers code 1 draws the balloon itself: no frame, no code 2.
  g_ownerDraws = 1;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  CTextBalloon* c = Watched(CTextBalloon::Create(20, 40, 8, 8), 3);
  CTextBalloon::ClearDrawnFlags();
  EXPECT_EQ(c->Draw(), 1);
  EXPECT_TRUE(c->flags & kBalloonDrawn);
  EXPECT_EQ(Count(3, 2), 0);
  EXPECT_EQ(Frame()[30 * kWidth + 20], 0xFF000000u);
}

TEST_F(TextBalloon, DrawingKeepsTheBalloonInsideTheViewForThatDrawOnly) {
  UpdateView(256, 144);  // the view is (0, 0)-(256, 144)
  struct Case {
    int x, y, w, h;
    unsigned flags;
    int originX, originY;
  } cases[] = {
      {128, 100, 40, 20, 0, 108, 68},          // inside: origin one cell in from the corner
      {250, 100, 40, 20, 0, 212, 68},          // right edge: shifted left
      {3, 100, 40, 20, 0, 4, 68},              // left edge: shifted right
      {250, 100, 40, 20, kBalloonFree, 230, 68},
      {128, 100, 40, 200, 0, 108, -64},        // taller than the view: the bottom wins
  };
  int id = 10;
  for (const auto& c : cases) {
    CTextBalloon* b = Watched(CTextBalloon::Create(c.x, c.y, c.w, c.h), ++id);
    b->flags |= c.flags;
    const RECT stored = b->rect;
    b->Draw();
    EXPECT_EQ(g_origins[id].first, c.originX) << c.x << "," << c.y;
    EXPECT_EQ(g_origins[id].second, c.originY) << c.x << "," << c.y;
    EXPECT_EQ(b->rect.left, stored.left);
    EXPECT_EQ(b->rect.top, stored.top);
  }
}

TEST_F(TextBalloon, SetFontAndSetTextTakeAndReleaseReferences) {
  CTextBalloon* b = CTextBalloon::Create(100, 100, 40, 20);
  ASSERT_NE(b, nullptr);
  const LOGFONTA record = Gothic(15);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3D_GetFont(&font, &record, 256, 0), S_OK);
  b->SetFont(font, 0);
  EXPECT_EQ(font->refCount, 2);
  EXPECT_EQ(b->lineHeight, 18);  // trunc(15 x 1.2)
  b->SetFont(font, 7);
  EXPECT_EQ(font->refCount, 2);
  EXPECT_EQ(b->lineHeight, 7);
  b->SetFont(nullptr, 0);
  EXPECT_EQ(font->refCount, 1);
  EXPECT_EQ(b->font, nullptr);
  EXPECT_EQ(b->lineHeight, 7);
  font->Release();

  b->SetText("new");
  EXPECT_EQ(b->body, "new");
  b->SetText(nullptr);
  EXPECT_TRUE(b->body.empty());
  // A balloon with text but no font draws its frame and no text, without failing.
  b->title = "t";
  EXPECT_EQ(b->Draw(), 1);
}

TEST_F(TextBalloon, CloseTellsTheOwnerOnceAndLeavesTheList) {
  CTextBalloon* a = Watched(CTextBalloon::Create(100, 100, 40, 20), 5);
  CTextBalloon* b = CTextBalloon::Create(300, 100, 40, 20);
  D3DTexture* frame = a->frame;
  ASSERT_EQ(frame, b->frame) << "the frame picture is shared";
  const int shared = frame->refCount;
  D3DTexture* picture = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&picture, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  ++picture->refCount;  // the balloon's reference
  a->picture = picture;
  EXPECT_EQ(a->Close(), 45);
  EXPECT_EQ(Count(5, 3), 1);
  EXPECT_EQ(frame->refCount, shared - 1);
  EXPECT_EQ(picture->refCount, 1);
  EXPECT_EQ(CTextBalloon::LiveList(), std::vector<CTextBalloon*>{b});
  delete a;
  picture->Release();
  EXPECT_EQ(b->Close(), 0);
  delete b;
  EXPECT_TRUE(CTextBalloon::LiveList().empty());
}

TEST_F(TextBalloon, MissingFramePictureGivesNoBalloon) {
  std::filesystem::remove(folder_.File("game/bmp/baloon.png"));
  EXPECT_EQ(CTextBalloon::Create(10, 10, 4, 4), nullptr);
  EXPECT_EQ(CTextBalloon::CreateWithText(10, 10, "abc", nullptr), nullptr);
  EXPECT_TRUE(CTextBalloon::LiveList().empty());
  EXPECT_NE(LogText().find("baloon"), std::string::npos);
}

TEST_F(TextBalloon, FontFitLineKeepsWhatStartsLeftOfTheWidth) {
  const LOGFONTA record = Gothic(12);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3D_GetFont(&font, &record, 256, 0), S_OK);
  const float half = static_cast<float>(font->cellWidth) * 0.5f;  // a single byte's advance
  struct Case {
    const char* text;
    float halves;       // the width in half cells
    std::size_t limit;  // bytes
    std::size_t kept;
    std::size_t end;    // where the line ends
  } cases[] = {
      {"abcdef", 3.0f, 100, 3, 6},        // c starts at 2 halves, d at 3: past
      {"abcdef", 2.5f, 100, 3, 6},        // c starts inside, so it shows in part
      {"[ff0000]abc", 1.0f, 100, 9, 11},  // tags take no room
      {"\\[ab", 1.0f, 100, 2, 4},          // an escaped bracket is a character
      {"ab\rcd", 100.0f, 100, 2, 2},      // a CR ends the line
      {"[ff\rcd", 100.0f, 100, 6, 6},     // but not the one that closes a tag
      {"abcdef", 100.0f, 4, 4, 6},        // at most the limit
      {"ab", 0.0f, 100, 0, 2},            // nothing starts left of 0
      {"\x82", 100.0f, 100, 1, 1},        // a lead byte at the end stands alone
  };
  for (const auto& c : cases) {
    const char* end = c.text + std::strlen(c.text);
    std::size_t kept = 99;
    const char* lineEnd = font->FitLine(c.text, end, c.halves * half, c.limit, &kept);
    EXPECT_EQ(kept, c.kept) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(lineEnd - c.text), c.end) << c.text;
  }
  // The line's end is the caller's: a separator there is not read as a tag's closing.
  const char* slash = "[ff/x";
  std::size_t kept = 0;
  EXPECT_EQ(font->FitLine(slash, slash + 3, 100.0f, 100, &kept), slash + 3);
  EXPECT_EQ(kept, 3u);
  font->Release();
}

TEST_F(TextBalloon, ALongTextKeepsWhatCanShowAndDrawsAsItWould) {
  // 256 x 144 with a 12-pixel font: each short text already runs past the right edge or
  // the bottom, so whatever follows it can never show.
  ResizeBackBuffer(256, 144);
  UpdateView(256, 144);
  const LOGFONTA record = Gothic(12);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3D_GetFont(&font, &record, 256, 0), S_OK);
  auto times = [](const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* what;
    int literalSlash;
    std::string shown, tail;
    std::string same = {};  // drawn as the whole text; the shown part when empty
  } cases[] = {
      {"past the right edge", 1, times("a", 60), times("b", 100000)},
      {"double-byte characters", 1, times(Sjis("あ"), 30), times(Sjis("い"), 50000)},
      {"past the bottom", 1, times("line\n", 20), times("more\n", 100000)},
      {"slashes break lines", 0, times("x/", 20), times("y/", 100000)},
      {"slashes kept in one line", 1, times("x/", 30), times("y/", 100000)},
      {"a CR inside a line", 1, "a" + times("\rb", 20), times("\rc", 100000)},
      {"tags and escapes", 1, "[c00000]" + times("\\[", 60), times("[00c000]d", 50000)},
      {"a run of breaks takes no room", 1, "a" + times("\n", 100000), "b", "a\nb"},
  };
  for (const auto& c : cases) {
    CTextBalloon* b = CTextBalloon::Create(128, 100, 200, 40);
    ASSERT_NE(b, nullptr);
    b->SetFont(font, 0);
    b->literalSlash = c.literalSlash;
    auto drawn = [&](const std::string& text) {
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080u, 1.0f, 0);
      b->SetText(text.c_str());
      b->Draw();
      return Region(0, 0, 256, 144);
    };
    const auto expected = drawn(c.same.empty() ? c.shown : c.same);
    const std::string whole = c.shown + c.tail;
    EXPECT_EQ(drawn(whole), expected) << c.what;
    EXPECT_LT(b->body.size(), 8192u) << c.what;
    b->Close();
    delete b;
  }
  font->Release();
}

TEST_F(TextBalloon, TextsThatFitAreKeptWholeAndLongOnesSizeTheBalloonToTheView) {
  const LOGFONTA font = Gothic(12);
  for (const char* text : {"abc", "a\n\nb", "a//b", "[c00000]ab[]\r\ncd", "\\[x{0}"}) {
    CTextBalloon* b = CTextBalloon::CreateWithText(300, 300, text, &font);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->body, text);
    b->SetText(text);
    EXPECT_EQ(b->body, text);
  }
  // A 10 MB line and a million lines: the balloon is sized to what can show in the 1024 x 576
  // view (measured with some room: the cut errs towards keeping), not to the text.
  const std::string wide(10 << 20, 'w');
  std::string tall;
  for (int i = 0; i < 1000000; ++i) tall += "t\n";
  for (const std::string* text : std::vector<const std::string*>{&wide, &tall}) {
    CTextBalloon* b = CTextBalloon::CreateWithText(512, 300, text->c_str(), &font);
    ASSERT_NE(b, nullptr);
    EXPECT_LT(b->body.size(), 8192u);
    EXPECT_LE(b->rect.right - b->rect.left, 2 * 1024);
    EXPECT_LE(b->rect.bottom - b->rect.top, 2 * 576);
  }
}

TEST_F(TextBalloon, GoldenFrame) {
  // 256 x 144: the reference screen at a quarter. A balloon above its anchor with a title
  // and two lines (the tail points down at the anchor), and one below an anchor near the
  // top-left corner, pushed back inside the view, with its tail pointing up.
  ResizeBackBuffer(256, 144);
  UpdateView(256, 144);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080u, 1.0f, 0);
  const LOGFONTA font = Gothic(12);
  CTextBalloon* a = CTextBalloon::CreateWithText(150, 110, Sjis("あいう/[c00000]ab[]"), &font);
  ASSERT_NE(a, nullptr);
  a->title = "Note";
  a->rect.top -= a->lineHeight;  // room for the title
  CTextBalloon* b = CTextBalloon::CreateWithText(6, 8, "x\ny", &font);
  ASSERT_NE(b, nullptr);
  CTextBalloon::ClearDrawnFlags();
  CTextBalloon::DrawAll();
  ExpectGolden("text_balloons");
}

}  // namespace
