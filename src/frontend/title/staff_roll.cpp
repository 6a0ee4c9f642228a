/*
 * Turns a file of fixed-size records into timed text lines and pictures, then draws whatever is
 * due at the current roll time. Load first measures the whole roll and then gives items their
 * times as shares of that length, using the line heights the constructor has set. Advance moves
 * the clock, Now converts it to roll time, and Draw moves due items from the pending lists to the
 * active ones and drops them once they have left. A picture's texture belongs to its list entry
 * and is released by Draw or the destructor.
 */
#include "frontend/title/staff_roll.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_texture.h"

namespace {

constexpr int kFontHeights[5] = {60, 48, 28, 20, 16};

// Builds a signed little-endian word from the top byte down, reading single bytes because the
// 265-byte records do not keep their fields aligned.
std::int32_t Int(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<std::int32_t>(v);
}

struct Record {
  std::int32_t type, value;
  char align;
  std::string text;
};

// Layout: type at 0, value at 4, alignment letter at 8, text in the remaining 256 bytes. strnlen
// keeps a text that fills its field without a terminator from running into the next record.
Record Read(const std::uint8_t* p) {
  const char* s = reinterpret_cast<const char*>(p + 9);
  return Record{Int(p), Int(p + 4), static_cast<char>(p[8]), std::string(s, strnlen(s, 256))};
}

// y of a scrolling line or picture: from H below the top edge at its appearance to H above
// it at its leaving.
double ScrollY(double now, double appear, double leave, int screenHeight) {
  // Equal times would divide by zero, so such an item counts as already gone.
  if (appear == leave) return -screenHeight;
  return (now - leave) / (appear - leave) * 2.0 * screenHeight - screenHeight;
}

// Needs pending sorted by appear, because it stops at the first item not yet due. splice moves the
// list node itself, so a texture pointer is not held by two entries.
template <typename T>
void MoveDue(std::list<T>& pending, std::list<T>& active, double now) {
  while (!pending.empty() && pending.front().appear <= now) active.splice(active.end(), pending, pending.begin());
}

}  // namespace

CStaffRoll::CStaffRoll(std::int32_t start, bool makeFonts) : musicStart(start), clock(start) {
  scale = CurrentView().scale;
  screenHeight = static_cast<int>(kReferenceHeight * scale);
  for (int i = 0; i < 5; ++i) {
    // Truncated to whole pixels (28 at scale 0.8 gives 22) and set even without fonts, since Load
    // adds these heights up.
    lineHeight[i] = static_cast<int>(kFontHeights[i] * scale);
    if (!makeFonts) continue;
    LOGFONTA record{};
    record.lfHeight = static_cast<LONG>(lineHeight[i]);
    record.lfWeight = 400;
    record.lfCharSet = SHIFTJIS_CHARSET;
    record.lfQuality = ANTIALIASED_QUALITY;
    std::strcpy(record.lfFaceName, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // ＭＳ ゴシック
    // A font that cannot be made stays null: its text then measures -1 and Draw skips its lines.
    if (FAILED(D3D_GetFont(&fonts[i], &record, i < 3 ? 256 : 128, 0))) fonts[i] = nullptr;
  }
}

CStaffRoll::~CStaffRoll() {
  for (D3DFont*& f : fonts)
    if (f) f->Release(), f = nullptr;
  for (auto* pictures : {&pendingPictures, &activePictures})
    for (StaffPicture& p : *pictures) ReleaseHeldTexture(p.texture);
}

StaffLayout CStaffRoll::ScreenLayout() const {
  StaffLayout layout;
  layout.scale = scale;
  layout.screenHeight = screenHeight;
  layout.view = CurrentView().rect;
  // The callback captures this roll, so the layout must not be used after the roll is destroyed.
  layout.measure = [this](int font, const std::string& text) -> int {
    if (font < 0 || font > 4 || !fonts[font]) return -1;
    SIZE size{};
    fonts[font]->MeasureText(&size, text.c_str());
    return static_cast<int>(size.cx);
  };
  layout.picture = [](const std::string& name, int* width, int* height) -> D3DTexture* {
    const char* path = GetResourcePath(22, name.c_str());
    D3DTexture* texture = nullptr;
    if (!*path || FAILED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0)) || !texture)
      return nullptr;
    *width = static_cast<int>(texture->imageWidth);
    *height = static_cast<int>(texture->imageHeight);
    return texture;
  };
  return layout;
}

// Goes over the records twice: first for the total length L, up to the first end record (101),
// then to place the items. Both failures return before anything is added to the lists.
bool CStaffRoll::Load(const std::uint8_t* data, std::size_t size, const StaffLayout& layout) {
  if (size == 0 || size % kStaffRecordSize != 0) {
    LogPrint("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(size),
             static_cast<unsigned long>(kStaffRecordSize));
    return false;
  }
  std::vector<Record> records;
  for (std::size_t at = 0; at < size; at += kStaffRecordSize) records.push_back(Read(data + at));
  const double s = layout.scale;
  const int H = layout.screenHeight;
  const RECT& view = layout.view;
  const int margin = static_cast<int>(s * 10);
  screenHeight = H;
  scale = s;

  double L = 0;
  for (const Record& r : records) {
    if (r.type >= 10 && r.type <= 14) L += lineHeight[r.type - 10];
    if (r.type == 100) L += r.value * s;
    if (r.type == 101) {
      L += r.value * s;
      break;
    }
  }
  // Times are shares of the roll's length: a roll without length has no timing at all.
  if (!(L > 0)) {
    LogPrint("SSRData load error(no length)");
    return false;
  }

  // y is the distance placed so far, g the roll time of the start and d the duration of the whole
  // length, so distance y is reached at d * y / L + g. Records 0 and 1 must precede the items they
  // time, whose times are computed at once.
  double y = 0, g = 0, d = 0;
  // Kept across records: a line with an unknown alignment letter takes the x of the line before
  // it.
  int x = 0;
  for (const Record& r : records) {
    switch (r.type) {
      case 0:
        g = static_cast<double>(r.value) - musicStart;
        break;
      case 1:
        d = r.value;
        // A roll made after its start time loses the lateness from its duration, so it still ends
        // with the music. Start 5000, musicStart 6000 and duration 60000 give g -1000, then d
        // 59000 and g 0.
        if (g < 0) d += g, g = 0;
        break;
      case 10: case 11: case 12: case 13: case 14: {
        const int font = r.type - 10;
        StaffText t;
        t.appear = d * y / L + g;
        // The line travels two screen heights. With L 1000, d 10000, g 0 and H 576, a line at y
        // 100 appears at 1000 ms and leaves at 12520 ms.
        t.leave = d * (y + 2 * H) / L + g;
        t.font = font;
        t.text = r.text;
        const int width = layout.measure ? layout.measure(font, r.text) : -1;
        if (width < 0) {
          x = 0;
        } else if (r.align == 'C') {
          x = (view.right - view.left - width) / 2 + view.left;
        } else if (r.align == 'L') {
          x = view.left + margin;
        } else if (r.align == 'R') {
          x = view.right - width - margin;
        } else {
          LogPrint("font pos err(%c)", r.align);
        }
        t.x = x;
        pendingTexts.push_back(std::move(t));
        y += lineHeight[font];
        break;
      }
      case 20: case 21: case 22: case 23: case 24: case 25: {
        StaffPicture p;
        p.texture = layout.picture ? layout.picture(r.text, &p.width, &p.height) : nullptr;
        // Leaving a picture out shifts nothing else, since pictures add nothing to y.
        if (!p.texture) {
          LogPrint("staffroll visual load error(%s)", r.text.c_str());
          break;
        }
        const double w = p.width * s;
        switch (r.type) {
          case 20: case 23: p.x = static_cast<int>((view.right - w - view.left) / 2 + view.left); break;
          case 21: p.x = view.left + margin; break;
          case 22: p.x = static_cast<int>(view.right - w - margin); break;
          case 24: p.x = view.left; break;
          default: p.x = static_cast<int>(view.right - w); break;
        }
        p.kind = r.type;
        p.name = r.text;
        p.appear = d * y / L + g;
        // Kinds 20 to 22 scroll like text. Kinds 23 to 25 stay in place, take the value as their
        // fade-in time and keep leave at kStaffNever until a record 26 names them.
        if (r.type <= 22)
          p.leave = d * (y + 2 * H) / L + g;
        else
          p.fadeIn = r.value;
        pendingPictures.push_back(std::move(p));
        break;
      }
      // Ends the first fixed picture of this name, so it must come after that picture's own
      // record.
      case 26:
        for (StaffPicture& p : pendingPictures)
          if (p.kind >= 23 && p.name == r.text) {
            p.leave = d * y / L + g;
            p.fadeOut = r.value;
            break;
          }
        break;
      case 100:
        y += r.value * s;
        break;
      case 101:
        y += r.value * s;
        // Comparing doubles exactly works because y repeats the additions of L in the same order.
        if (y != L) LogPrint("font time error(%d - %d)", static_cast<int>(y), static_cast<int>(L));
        // A roll whose lengths do not add up still ends where its last record stands.
        endTime = d * y / L + g;
        break;
      default:
        LogPrint("EndingData Error!");
        break;
    }
  }
  if (endTime == kStaffNever) {
    // No last record: the roll ends when its last scrolling line has left.
    endTime = 0;
    for (const StaffText& t : pendingTexts) endTime = std::max(endTime, t.leave);
    // Fixed pictures are left out because their leave may still be kStaffNever, which would keep
    // the roll from ending.
    for (const StaffPicture& p : pendingPictures)
      if (p.kind <= 22) endTime = std::max(endTime, p.leave);
    LogPrint("SSRData: no last record, the roll ends at %d ms", static_cast<int>(endTime));
  }
  // list::sort is stable, so items with equal times keep their record order.
  pendingTexts.sort([](const StaffText& a, const StaffText& b) { return a.appear < b.appear; });
  pendingPictures.sort([](const StaffPicture& a, const StaffPicture& b) { return a.appear < b.appear; });
  return true;
}

void CStaffRoll::Advance(double seconds, std::int32_t musicClock) {
  if (musicClock > 0)
    clock = musicClock;
  else
    clock += seconds * 1000.0;
}

// The cap lets Ended become true by equality and holds the items at their final positions
// afterwards.
double CStaffRoll::Now() const { return std::min(endTime, clock - musicStart + offset); }

bool CStaffRoll::Draw(bool black) {
  const double now = Now();
  const RECT view = CurrentView().rect;
  MoveDue(pendingPictures, activePictures, now);
  while (!activePictures.empty() && activePictures.front().leave <= now) {
    ReleaseHeldTexture(activePictures.front().texture);
    activePictures.pop_front();
  }
  for (StaffPicture& p : activePictures) {
    if (!p.texture) continue;
    const float w = static_cast<float>(p.width * scale), h = static_cast<float>(p.height * scale);
    if (p.kind <= 22) {
      const float y = static_cast<float>(ScrollY(now, p.appear, p.leave, screenHeight));
      const float dest[4] = {static_cast<float>(p.x), y, p.x + w, y + h};
      p.texture->DrawQuad(dest, nullptr, 0xFFFFFFFFu);
    } else {
      double alpha = 255;
      // With fadeIn 500, a picture 250 ms after its appearance gets alpha 127. The fade-out
      // mirrors this, counting down to leave.
      if (p.fadeIn > 0 && now < p.appear + p.fadeIn) alpha = 255 * (now - p.appear) / p.fadeIn;
      else if (p.fadeOut > 0 && p.leave != kStaffNever && now > p.leave - p.fadeOut)
        alpha = 255 * (p.leave - now) / p.fadeOut;
      // The clamp matters because converting a negative double to an unsigned type is undefined,
      // and a fading picture past its leave time gives one.
      const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 255.0));
      const float top = static_cast<float>(view.top);
      // One pixel is cut from each edge of both the quad and the image, so the image's border
      // pixels are not drawn.
      const float dest[4] = {p.x + 1.0f, top + 1, p.x + w - 1, top + h - 1};
      const float source[4] = {1, 1, static_cast<float>(p.width - 1), static_cast<float>(p.height - 1)};
      p.texture->DrawQuad(dest, source, a << 24 | 0xFFFFFFu);
    }
  }
  MoveDue(pendingTexts, activeTexts, now);
  while (!activeTexts.empty() && activeTexts.front().leave <= now) activeTexts.pop_front();
  for (const StaffText& t : activeTexts) {
    D3DFont* font = fonts[t.font];
    const double y = ScrollY(now, t.appear, t.leave, screenHeight);
    // The tallest font is 60 * scale high, so a line this far up is wholly off the screen.
    if (!font || y < -100 * scale) continue;
    const int iy = static_cast<int>(y);
    // The grey copy, one pixel right and down, goes first so that the text covers it. The colour
    // lives in the shared font, so it is set before each draw.
    font->colour = 0xFF808080u;
    D3DFont::DrawAt(font, t.x + 1, iy + 1, t.text.c_str());
    font->colour = black ? 0xFFFFFFFFu : 0xFF000000u;
    D3DFont::DrawAt(font, t.x, iy, t.text.c_str());
  }
  return Ended();
}
