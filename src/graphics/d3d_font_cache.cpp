// The glyph cache: characters rendered on demand into the cells of the cache texture.
// Ages are not refreshed when a glyph is drawn, so the slot given up is the one cached
// longest ago. Ages are kept as the caching count at which each slot was filled, so that
// a caching neither walks the slots to age them nor to find the oldest.
#include <algorithm>
#include <string>

#include "graphics/d3d_font.h"
#include "graphics/d3d_font_glyph.h"
#include "platform/text/glyph_workers.h"
#include "platform/text/text_font.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kFreshAge = 0x7FFE;

}  // namespace

char32_t GlyphCodeToUnicode(UINT code) {
  char bytes[3] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF), 0};
  std::u16string wide = platform::Cp932ToUtf16(bytes);
  return wide.empty() ? U'\uFFFD' : static_cast<char32_t>(wide[0]);
}

int D3DFont::SlotAge(UINT index) const {
  const std::uint64_t filled = index < slots.size() ? slots[index].cachedAt : 0;
  if (!filled) return 0;
  const std::uint64_t since = cachings_ - filled;
  return since >= static_cast<std::uint64_t>(kFreshAge) ? 0 : kFreshAge - static_cast<int>(since);
}

UINT D3DFont::ChooseSlot() {
  // Filled slots age in the order they were filled, so only the oldest can have run out of
  // age (which takes more cachings than a cache of usual size has slots); then the first
  // free slot is found by a walk, as free slots may lie on both sides of it.
  if (!slotOrder_.empty() && SlotAge(slotOrder_.front()) == 0) {
    for (UINT i = 0; i < slots.size(); ++i)
      if (SlotAge(i) == 0) return i;
  }
  return firstUnfilled_ < slots.size() ? firstUnfilled_ : slotOrder_.front();
}

UINT D3DFont::CacheGlyph(UINT code) {
  if (slots.empty() || !cache || !text_) return 0;
  ++cachings_;  // every filled slot is one older
  const UINT index = ChooseSlot();
  // Quads still waiting to be drawn from the slot must go before it is overwritten.
  if (index < slotPending_.size() && slotPending_[index]) FlushQuads();
  UINT columns = cache->imageWidth / static_cast<UINT>(cellWidth);
  LONG x = cellWidth * static_cast<LONG>(index % columns), y = cellHeight * static_cast<LONG>(index / columns);

  // The engine leaves a sixth of the em before a string; drawing that far left takes it back.
  platform::text::GlyphCoverage glyph;
  auto ahead = ahead_ ? aheadIndex_.find(code) : aheadIndex_.end();
  const platform::text::Status rendered = ahead != aheadIndex_.end()
                                              ? ahead_->Take(ahead->second, &glyph)
                                              : text_->Render(GlyphCodeToUnicode(code), -text_->Padding(), 0.0f, &glyph);
  if (rendered != platform::text::Status::Ok) return index;
  RECT rect{x, y, x + cellWidth, y + cellHeight};
  D3DLOCKED_RECT locked;
  // Every texel of the cell is written: the cell's texels need not be read first, and a
  // cache texture keeps no copy of itself in memory (its cells go to GL at the next draw).
  if (!cache->texture || FAILED(cache->texture->LockRectToOverwrite(rect, &locked))) return index;
  RECT ink;
  WriteGlyphCell(cache->format, glyph, cellWidth, cellHeight, locked.pBits, locked.Pitch, &ink);
  if (cacheThick_) {
    D3DLOCKED_RECT thick;
    if (cacheThick_->texture && SUCCEEDED(cacheThick_->texture->LockRectToOverwrite(rect, &thick))) {
      ThickenGlyphTexels(cache->format, locked.pBits, locked.Pitch, cellWidth, cellHeight, thick.pBits, thick.Pitch);
      cacheThick_->texture->UnlockRect(0);
    } else {
      // Without its twin's cell the glyph is drawn in two quads; waiting quads of the twin go first.
      FlushQuads();
      ReleaseHeldTexture(cacheThick_);
    }
  }
  D3DFontSlot& slot = slots[index];
  if (slot.cachedAt) {
    auto owner = slotOfCode_.find(slot.code);
    if (owner != slotOfCode_.end() && owner->second == index) slotOfCode_.erase(owner);
    if (!slotOrder_.empty() && slotOrder_.front() == index) {
      slotOrder_.pop_front();
    } else {
      slotOrder_.erase(std::find(slotOrder_.begin(), slotOrder_.end(), index));
    }
  }
  slot.cachedAt = cachings_;
  slot.code = code;
  slot.rect = rect;
  slot.ink = RECT{x + ink.left, y + ink.top, x + ink.right, y + ink.bottom};
  slotOfCode_[code] = index;
  slotOrder_.push_back(index);
  while (firstUnfilled_ < slots.size() && slots[firstUnfilled_].cachedAt) ++firstUnfilled_;
  cache->texture->UnlockRect(0);
  return index;
}
