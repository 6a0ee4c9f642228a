// Balloon records: creation sized to the content or to a text, the anchoring rule, the
// owner's setters, Close and the live list.
#include "graphics/balloon/text_balloon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/files/resource_path.h"
#include "core/view.h"
#include "platform/cp932.h"
#include "platform/text/text_extent.h"

namespace {

std::vector<CTextBalloon*>& Live() {
  static std::vector<CTextBalloon*> list;
  return list;
}

// Steps 1 and 2 of both creations: a record on the live list with the shared frame picture.
CTextBalloon* NewWithFrame() {
  auto* balloon = new (std::nothrow) CTextBalloon();
  if (!balloon) return nullptr;
  Live().push_back(balloon);
  const char* path = GetResourcePath(22, "baloon");
  if (!*path ||
      FAILED(D3D_LoadTexture(path, &balloon->frame, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) ||
      !balloon->frame) {
    balloon->Close();
    delete balloon;
    return nullptr;
  }
  return balloon;
}

LOGFONTA DefaultBalloonFont() {
  LOGFONTA font{};
  static const char kFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック
  std::copy(std::begin(kFace), std::end(kFace), font.lfFaceName);
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  font.lfWeight = FW_BOLD;
  font.lfHeight = static_cast<LONG>(20.0 * CurrentView().scale);
  return font;
}

// The extent of the text as one line, in the font the description names (measured the way
// the font system draws it: the character height is the size).
SIZE MeasureExtent(const LOGFONTA& description, const std::string& text) {
  platform::text::FontRequest request;
  request.face = description.lfFaceName;
  request.em = std::abs(description.lfHeight);
  request.bold = description.lfWeight >= 600;
  request.italic = description.lfItalic != 0;
  request.antialias = description.lfQuality != NONANTIALIASED_QUALITY;
  SIZE size{0, 0};
  int cx = 0, cy = 0;
  if (platform::text::MeasureTextExtent(request, text, &cx, &cy) == platform::text::Status::Ok) size = SIZE{cx, cy};
  return size;
}

}  // namespace

std::vector<int> BalloonLineBytes(const char* text, bool slashBreaks) {
  std::vector<int> lines(1, 0);
  if (!text) return lines;
  for (const char* p = text; *p;) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n' || (slashBreaks && c == '/')) {
      lines.push_back(0);
      ++p;
    } else if (c == '[') {
      // A tag runs to its "]"; one left open takes the rest of its line.
      while (*p && *p != ']' && *p != '\n') p += (IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
      if (*p == ']') ++p;
    } else {
      int n = (IsCp932LeadByte(c) && p[1]) ? 2 : 1;
      lines.back() += n;
      p += n;
    }
  }
  return lines;
}

std::string BalloonExtentText(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* p = text; *p;) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\n' || c == '/') {
      ++p;
    } else if (c == '[') {
      while (*p && *p != ']') p += (IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1]) ? 2 : 1;
      if (*p == ']') ++p;
    } else {
      int n = (IsCp932LeadByte(c) && p[1]) ? 2 : 1;
      out.append(p, static_cast<std::size_t>(n));
      p += n;
    }
  }
  return out;
}

std::string BalloonShownText(const char* text, bool slashBreaks, const D3DFont* font, int lineStep, int width,
                             int height) {
  std::string out;
  if (!text) return out;
  auto breaks = [slashBreaks](char c) { return c == '\n' || (slashBreaks && c == '/'); };
  const int step = std::max(lineStep, 1);
  const int crStep = std::max(font ? font->LineStep() : step, 1);
  const std::size_t lineLimit = static_cast<std::size_t>(std::max(height, 0) / step) + 1;
  std::size_t lines = 0;
  const char* p = text;
  while (*p) {
    for (std::size_t run = 0; *p && breaks(*p); ++p, ++run)
      if (run < lineLimit) out += *p;
    if (!*p || lines >= lineLimit) break;
    const long top = static_cast<long>(lines++) * step;
    const char* end = p;
    while (*end && !breaks(*end)) ++end;
    // The line, and the lines a CR starts inside it, while they start above the bottom.
    for (long y = top;;) {
      std::size_t kept = 0;
      const char* lineEnd = p;
      if (font) {
        lineEnd = font->FitLine(p, end, static_cast<float>(width), kBalloonLineBytes, &kept);
      } else {
        while (lineEnd < end && *lineEnd != '\r') {
          const char* next = lineEnd + ((IsCp932LeadByte(static_cast<unsigned char>(*lineEnd)) && lineEnd + 1 < end) ? 2 : 1);
          if (static_cast<std::size_t>(next - p) <= kBalloonLineBytes) kept = static_cast<std::size_t>(next - p);
          lineEnd = next;
        }
      }
      out.append(p, kept);
      y += crStep;
      if (lineEnd >= end || y >= height) break;
      out += '\r';
      p = lineEnd + 1;
    }
    p = end;
  }
  return out;
}

CTextBalloon* CTextBalloon::Create(int x, int y, int w, int h) {
  CTextBalloon* b = NewWithFrame();
  if (!b) return nullptr;
  b->anchorX = x;
  b->anchorY = y;
  b->contentWidth = w;
  b->contentHeight = h;
  b->lineHeight = 1;
  b->Place(x, y, w + 2 * b->CellWidth(), h + 3 * b->CellHeight());
  return b;
}

CTextBalloon* CTextBalloon::CreateWithText(int x, int y, const char* text, const LOGFONTA* description) {
  CTextBalloon* b = NewWithFrame();
  if (!b) return nullptr;
  const LOGFONTA font = description ? *description : DefaultBalloonFont();
  D3D_GetFont(&b->font, &font, 256, 0);

  // Sized to what of the text can show: the font's height is no more than the line height
  // the measure below gives, so no line that could show is left out.
  const RECT& view = CurrentView().rect;
  b->body = BalloonShownText(text, true, b->font, std::abs(font.lfHeight), view.left + view.right,
                             view.top + view.bottom);
  std::vector<int> lines = BalloonLineBytes(b->body.c_str(), true);
  b->contentHeight = static_cast<int>(lines.size());
  b->contentWidth = *std::max_element(lines.begin(), lines.end());

  // The extent of the stripped text's first (longest line's count) bytes, whole characters.
  std::string measured = BalloonExtentText(b->body.c_str());
  std::size_t count = 0, limit = std::min(measured.size(), static_cast<std::size_t>(b->contentWidth));
  while (count < limit) {
    std::size_t n = IsCp932LeadByte(static_cast<unsigned char>(measured[count])) ? 2 : 1;
    if (count + n > limit) break;
    count += n;
  }
  SIZE extent = MeasureExtent(font, measured.substr(0, count));

  b->anchorX = x;
  b->anchorY = y;
  b->lineHeight = static_cast<int>(extent.cy * 1.2);
  b->Place(x, y, 2 * b->CellWidth() + extent.cx, b->lineHeight * b->contentHeight + 2 * b->CellHeight());
  return b;
}

int CTextBalloon::CellWidth() const { return frame ? static_cast<int>(frame->textureWidth / 4) : 0; }
int CTextBalloon::CellHeight() const { return frame ? static_cast<int>(frame->textureHeight / 4) : 0; }

void CTextBalloon::Place(int x, int y, int width, int height) {
  const int r = CellHeight();
  bool below = y < height;
  int dy = below ? lineHeight + r : -height;
  int tailOffset = noTail ? r : -r;
  rect.left = x - width / 2;
  rect.top = y + tailOffset + dy;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
}

void CTextBalloon::SetAnchor(int x, int y) {
  anchorX = x;
  anchorY = y;
  Place(x, y, rect.right - rect.left, rect.bottom - rect.top);
}

void CTextBalloon::SetText(const char* text) {
  // The back buffer: the view is centred in it.
  const RECT& view = CurrentView().rect;
  body = BalloonShownText(text, !literalSlash, font, lineHeight, view.left + view.right, view.top + view.bottom);
}

void CTextBalloon::SetFont(D3DFont* newFont, int newLineHeight) {
  if (newFont) {
    ++newFont->refCount;
    lineHeight = newLineHeight ? newLineHeight : static_cast<int>(newFont->record.lfHeight * 1.2);
  }
  if (font) font->Release();
  font = newFont;
}

int CTextBalloon::Close() {
  ReleaseHeldTexture(picture);
  ReleaseHeldTexture(frame);
  if (font) font->Release();
  font = nullptr;
  title.clear();
  body.clear();
  auto& list = Live();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  return callback ? callback(this, 3, nullptr, userData) : 0;
}

void CTextBalloon::ClearDrawnFlags() {
  for (CTextBalloon* b : Live()) b->flags &= ~kBalloonDrawn;
}

const std::vector<CTextBalloon*>& CTextBalloon::LiveList() { return Live(); }
