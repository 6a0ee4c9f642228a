// The glyph cache: characters rendered on demand into the cells of the cache texture.
// Ages are not refreshed when a glyph is drawn, so the slot given up is the one cached
// longest ago.
#include <string>

#include "graphics/d3d_font.h"
#include "graphics/d3d_font_glyph.h"
#include "platform/text/text_font.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kFreshAge = 0x7FFE;

// The character as the text engine gets it: the code's bytes (first byte low) as CP932.
char32_t CodeToUnicode(UINT code) {
  char bytes[3] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF), 0};
  std::u16string wide = platform::Cp932ToUtf16(bytes);
  return wide.empty() ? U'\uFFFD' : static_cast<char32_t>(wide[0]);
}

}  // namespace

UINT D3DFont::CacheGlyph(UINT code) {
  if (slots.empty() || !cache || !text_) return 0;
  for (auto& slot : slots)
    if (slot.age) --slot.age;
  UINT index = 0;
  for (UINT i = 0; i < slots.size(); ++i) {
    if (slots[i].age == 0) {
      index = i;
      break;
    }
    if (slots[i].age < slots[index].age) index = i;
  }
  // Quads still waiting to be drawn from the slot must go before it is overwritten.
  if (index < slotPending_.size() && slotPending_[index]) FlushQuads();
  UINT columns = cache->imageWidth / static_cast<UINT>(cellWidth);
  LONG x = cellWidth * static_cast<LONG>(index % columns), y = cellHeight * static_cast<LONG>(index / columns);

  platform::text::GlyphBitmap bitmap(cellWidth, cellHeight);
  // The engine leaves a sixth of the em before a string; drawing that far left takes it back.
  if (text_->Draw(CodeToUnicode(code), -text_->Padding(), 0.0f, bitmap) != platform::text::Status::Ok) return index;
  RECT rect{x, y, x + cellWidth, y + cellHeight};
  D3DLOCKED_RECT locked;
  if (!cache->texture || FAILED(cache->texture->LockRect(0, &locked, &rect, 0))) return index;
  WriteGlyphTexels(cache->format, bitmap.pixels.data(), bitmap.width, cellWidth, cellHeight, locked.pBits,
                   locked.Pitch);
  D3DFontSlot& slot = slots[index];
  slot.age = kFreshAge;
  slot.code = code;
  slot.rect = rect;
  cache->texture->UnlockRect(0);
  return index;
}
