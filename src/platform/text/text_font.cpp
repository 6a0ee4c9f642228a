/*
 * Turns a font request into an open, sized FreeType face, then measures its characters or renders
 * them as coverage, which Draw composes into an RGB565 bitmap. Create fixes a RenderStyle that
 * records which bold and italic effects must be made artificially. The measuring calls go through
 * Load, which tries a table shared by all fonts, under its own lock, before it asks the face.
 * Rendering goes to the face through LoadGlyph each time, and each load overwrites the face's one
 * glyph slot, so coverage must be used before the next.
 */
#include "platform/text/text_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/text/font_alias.h"
#include "platform/text/font_file_memory.h"
#include "platform/text/freetype_library.h"
#include "platform/text/glyph_render.h"
#include "platform/text_encoding.h"

namespace platform::text {

// Shares ownership of the library so that the face can still be closed after the engine has
// stopped: FreeType needs the library alive until then.
struct TextFont::Impl {
  std::shared_ptr<FreeTypeLibrary> library;
  FT_Face face = nullptr;
  ~Impl() {
    if (face) {
      // Opening and closing a face both change the library's own list of faces, so both hold its
      // lock.
      std::lock_guard guard(library->lock);
      FT_Done_Face(face);
    }
  }
};

namespace {

constexpr FT_Pos kBoldWidening = 64;  // one pixel, in 26.6

// White composed over one channel (full value `max`) with coverage c of 255.
std::uint16_t Over(std::uint16_t value, unsigned max, unsigned c) {
  // Adding 127 rounds to the nearest step: over black, a five-bit channel at c = 128 becomes (31 *
  // 128 + 127) / 255 = 16, and c = 255 lands exactly on max.
  return static_cast<std::uint16_t>(value + ((max - value) * c + 127) / 255);
}

// Drops pixels outside the target, so Draw can pass a glyph that hangs over an edge without
// clipping it first.
void Compose(GlyphBitmap& target, int x, int y, unsigned c) {
  if (c == 0 || x < 0 || y < 0 || x >= target.width || y >= target.height) return;
  std::uint16_t& p = target.pixels[static_cast<std::size_t>(y) * target.width + x];
  std::uint16_t r = Over(p >> 11, 31, c), g = Over((p >> 5) & 0x3F, 63, c), b = Over(p & 0x1F, 31, c);
  p = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

// Characters' advances and ink, by the style that decides them: measuring loads the glyph's
// outline through the hinter, and the game measures the same characters again and again
// (every font made for a window measures its sheet's characters, every menu its captions).
class MeasuredGlyphs {
 public:
  // The ascent is left out of the key because it only places a glyph and changes neither its
  // advance nor its ink.
  std::uint32_t StyleId(const RenderStyle& s) {
    std::string key = s.file;
    key += '\0';
    key += std::to_string(s.index) + ' ' + std::to_string(s.em) + ' ' + char('0' + s.syntheticBold) +
           char('0' + s.syntheticItalic) + char('0' + s.antialias);
    std::lock_guard guard(lock_);
    // A known key keeps its number and a new one takes the current count. Styles are not erased,
    // so a number held by a font stays unique.
    return styles_.emplace(std::move(key), static_cast<std::uint32_t>(styles_.size())).first->second;
  }
  bool Find(std::uint32_t style, char32_t c, float* advance, bool* ink) {
    std::lock_guard guard(lock_);
    auto it = glyphs_.find(Key(style, c));
    if (it == glyphs_.end()) return false;
    *advance = it->second.advance;
    *ink = it->second.ink;
    return true;
  }
  void Put(std::uint32_t style, char32_t c, float advance, bool ink) {
    std::lock_guard guard(lock_);
    // A full table is emptied whole; the style numbers survive, and the glyphs are simply measured
    // again when next asked for.
    if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();
    glyphs_[Key(style, c)] = Entry{advance, ink};
  }

 private:
  static constexpr std::size_t kMaxGlyphs = 1u << 16;
  struct Entry {
    float advance;
    bool ink;
  };
  // The style fills the upper 32 bits and the character the lower: style 3 with 'A' gives
  // 0x0000000300000041.
  static std::uint64_t Key(std::uint32_t style, char32_t c) { return std::uint64_t{style} << 32 | c; }
  std::mutex lock_;
  std::unordered_map<std::string, std::uint32_t> styles_;
  std::unordered_map<std::uint64_t, Entry> glyphs_;
};

MeasuredGlyphs& Measured() {
  static MeasuredGlyphs glyphs;
  return glyphs;
}

}  // namespace

// Leaves the glyph in the face's slot, where RenderGlyph picks up the bitmap. A character the face
// lacks has index 0, so the face's missing-glyph shape is loaded and measured instead.
Status LoadGlyph(FT_Face face, char32_t c, const RenderStyle& style, bool render, float* advance, bool* ink) {
  FT_UInt index = FT_Get_Char_Index(face, c);
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (style.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, index, flags) != 0) return Status::GenericError;
  FT_GlyphSlot slot = face->glyph;
  // The shear, the widening and the contour count below all work on an outline, so other glyph
  // formats are refused.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return Status::NotTrueTypeFont;
  if (style.syntheticItalic) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees, like an oblique style
    // Points move right by about 0.21 of their height above the baseline, so one ten pixels up
    // moves about two. The advance is not changed.
    FT_Outline_Transform(&slot->outline, &shear);
  }
  *advance = static_cast<float>(slot->advance.x) / 64.0f;
  if (style.syntheticBold) {
    // Only the outline grows here, so the advance has to be widened separately to keep the next
    // character clear.
    FT_Outline_EmboldenXY(&slot->outline, kBoldWidening, 0);
    *advance += static_cast<float>(kBoldWidening) / 64.0f;
  }
  *ink = slot->outline.n_contours > 0;
  // A glyph without contours, such as a space, is not rasterised and still counts as a success.
  if (render && *ink &&
      FT_Render_Glyph(slot, style.antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return Status::GenericError;
  return Status::Ok;
}

// On failure or without ink, out keeps its cleared state with null rows, which callers test before
// reading pixels.
Status RenderGlyph(FT_Face face, char32_t c, const RenderStyle& style, float x, float y, GlyphCoverage* out) {
  *out = GlyphCoverage{};
  float advance = 0;
  bool ink = false;
  Status s = LoadGlyph(face, c, style, true, &advance, &ink);
  if (s != Status::Ok || !ink) return s;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const float padding = static_cast<float>(style.em) / 6.0f;
  // The origin is rounded to a whole pixel before the glyph's own offset is added: em 24 at x = 0
  // gives 4 + bitmap_left. Using floor rounds negative positions in the same direction as positive
  // ones.
  out->left = static_cast<int>(std::floor(x + padding + 0.5f)) + slot->bitmap_left;
  out->top = static_cast<int>(std::floor(y + style.ascent + 0.5f)) - slot->bitmap_top;
  out->width = static_cast<int>(bitmap.width);
  out->height = static_cast<int>(bitmap.rows);
  out->pitch = bitmap.pitch;
  out->oneBit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  out->rows = bitmap.buffer;
  return Status::Ok;
}

// Returns null on failure with the reason in status, which may itself be null. A partly built font
// cleans up through Impl.
std::unique_ptr<TextFont> TextFont::Create(const FontRequest& request, Status* status) {
  auto fail = [&](Status s) {
    if (status) *status = s;
    return std::unique_ptr<TextFont>();
  };
  if (request.em <= 0 || request.em > 4096) return fail(Status::InvalidParameter);
  auto library = CurrentLibrary();
  if (!library) return fail(Status::GdiplusNotInitialized);
  ResolvedFont resolved;
  if (!ResolveFont(Cp932ToUtf8(request.face), request.bold, request.italic, &resolved))
    return fail(Status::FontFamilyNotFound);
  std::unique_ptr<TextFont> font(new TextFont());
  font->impl_ = std::make_unique<Impl>();
  font->impl_->library = library;
  {
    std::lock_guard guard(library->lock);
    if (NewSharedFace(library->library, resolved.file, resolved.index, &font->impl_->face) != 0) {
      // Keeps ~Impl from closing a face that was not opened.
      font->impl_->face = nullptr;
      return fail(Status::FileNotFound);
    }
  }
  FT_Face face = font->impl_->face;
  // Must precede the scaling below, which divides by units_per_EM, a value that only scalable
  // faces carry.
  if (!FT_IS_SCALABLE(face)) return fail(Status::NotTrueTypeFont);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.em)) != 0) return fail(Status::FontStyleNotFound);
  font->em_ = request.em;
  float scale = static_cast<float>(request.em) / static_cast<float>(face->units_per_EM);
  font->ascent_ = static_cast<float>(face->ascender) * scale;
  // The descender is negative below the baseline, so subtracting it adds: 880 and -120 in a
  // 1000-unit em at 24 pixels give an ascent of 21.12 and a line height of 24.
  font->lineHeight_ = static_cast<float>(face->ascender - face->descender) * scale;
  // Widening applies only when the resolved file is not bold already; otherwise the strokes would
  // be thickened twice.
  font->syntheticBold_ = request.bold && !resolved.boldFace;
  font->syntheticItalic_ = request.italic && !resolved.italicFace;
  font->antialias_ = request.antialias;
  font->family_ = resolved.family;
  font->style_ = RenderStyle{resolved.file, resolved.index, request.em, font->ascent_, font->syntheticBold_,
                             font->syntheticItalic_, request.antialias};
  font->measuredStyle_ = Measured().StyleId(font->style_);
  if (status) *status = Status::Ok;
  return font;
}

TextFont::~TextFont() = default;

bool TextFont::HasGlyph(char32_t c) const { return FT_Get_Char_Index(impl_->face, c) != 0; }

// A render request skips the table because it needs the bitmap, not just the numbers. Failures are
// not stored, so they are tried again.
Status TextFont::Load(char32_t c, bool render, Loaded* out) {
  if (!render && Measured().Find(measuredStyle_, c, &out->advance, &out->ink)) return Status::Ok;
  const Status s = LoadGlyph(impl_->face, c, style_, render, &out->advance, &out->ink);
  if (s == Status::Ok) Measured().Put(measuredStyle_, c, out->advance, out->ink);
  return s;
}

Status TextFont::MeasureRange(char32_t c, TextBox* box) {
  Loaded glyph;
  Status s = Load(c, false, &glyph);
  if (s != Status::Ok) return s;
  *box = glyph.ink ? TextBox{Padding(), 0.0f, glyph.advance, lineHeight_} : TextBox{};
  return Status::Ok;
}

Status TextFont::MeasureString(char32_t c, TextBox* box) {
  Loaded glyph;
  Status s = Load(c, false, &glyph);
  if (s != Status::Ok) return s;
  // With em 24 the padding is 4 a side, so an inked character of advance 20 is 28 wide.
  float width = glyph.ink ? glyph.advance + 2.0f * Padding() : glyph.advance;
  *box = TextBox{0.0f, 0.0f, width, lineHeight_};
  return Status::Ok;
}

// Leaves advance untouched on failure, so the caller should set it beforehand.
Status TextFont::MeasureAdvance(char32_t c, float* advance) {
  Loaded glyph;
  Status s = Load(c, false, &glyph);
  if (s == Status::Ok) *advance = glyph.advance;
  return s;
}

Status TextFont::Render(char32_t c, float x, float y, GlyphCoverage* out) {
  return RenderGlyph(impl_->face, c, style_, x, y, out);
}

Status TextFont::Draw(char32_t c, float x, float y, GlyphBitmap& target) {
  GlyphCoverage glyph;
  Status s = Render(c, x, y, &glyph);
  // Null rows with Ok mean a blank character: nothing to draw, and no error.
  if (s != Status::Ok || !glyph.rows) return s;
  for (int row = 0; row < glyph.height; ++row)
    for (int col = 0; col < glyph.width; ++col) Compose(target, glyph.left + col, glyph.top + row, glyph.At(col, row));
  return Status::Ok;
}

}  // namespace platform::text
