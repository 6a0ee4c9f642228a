// Writing a sprite file in any version the reader accepts: the sprite writer tool and the
// tests build their files here, so reader and writer agree on every layout.
#include <cstring>

#include "graphics/sprite/sprite_file.h"

namespace {

using namespace sprite_format;

// Appends little-endian values to a vector owned by the caller. The Put methods overwrite bytes
// already written, which lets offsets be filled in once they are known.
class Out {
 public:
  explicit Out(std::vector<std::uint8_t>& bytes) : b_(bytes) {}
  std::size_t At() const { return b_.size(); }
  void U16(std::uint16_t v) {
    b_.push_back(static_cast<std::uint8_t>(v));
    b_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void F32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    U32(bits);
  }
  // Appends a zero-filled field and copies the text to its front. The text must fit in `width`;
  // Check demands that it be shorter, so at least one zero remains behind it.
  void Field(const std::string& text, std::size_t width) {
    const std::size_t at = b_.size();
    b_.resize(at + width, 0);
    std::memcpy(b_.data() + at, text.data(), text.size());
  }
  void Bytes(const std::string& text) { b_.insert(b_.end(), text.begin(), text.end()); }
  // The bytes at `at` must already exist, since this does not grow the vector.
  void PutU16(std::size_t at, std::uint16_t v) {
    b_[at] = static_cast<std::uint8_t>(v);
    b_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void PutU32(std::size_t at, std::uint32_t v) {
    PutU16(at, static_cast<std::uint16_t>(v));
    PutU16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }

 private:
  std::vector<std::uint8_t>& b_;
};

// Tests what can be known before writing, so the writing code can narrow counts and copy names
// without testing again. `version` must not be null. The reach of the animation texts depends on
// their final offsets and is tested while writing.
bool Check(const SpriteFileContents& c, std::string* error) {
  auto fail = [&](const char* why) {
    *error = why;
    return false;
  };
  const Version& v = *c.version;
  if (c.textures.size() > kMaxTextures) return fail("more than 256 textures");
  // The header fields have 16 bits but the reader takes them as signed, so 32768 would come back
  // negative.
  if (c.parts.size() > 0x7FFF || c.animations.size() > 0x7FFF || c.pointLists.size() > 0x7FFF)
    return fail("more than 32767 parts, point lists or animations");
  for (const SpriteTextureRecord& t : c.textures)
    if (t.name.size() >= kTextureNameSize) return fail("a picture name is longer than 251 bytes");
  for (const SpritePartRecord& p : c.parts)
    if (p.texture >= c.textures.size()) return fail("a part names a texture the file does not have");
  for (const SpriteAnimationRecord& a : c.animations) {
    if (a.name.size() >= kAnimationNameSize) return fail("an animation name is longer than 31 bytes");
    if (a.text.size() > 0xFFFF) return fail("an animation text is longer than 65535 bytes");
  }
  if (v.points == PointLists::None && !c.pointLists.empty()) return fail("this version holds no point lists");
  // The two-point layout stores no count, so a third point has no room, and a point equal to the
  // stop value would end the list early when read back.
  if (v.points == PointLists::TwoPoints) {
    for (const auto& list : c.pointLists)
      for (const SpritePoint& p : list)
        if (list.size() > 2 || (p.x == 0x7FFF && p.y == 0x7FFF))
          return fail("version 3 point lists hold at most two points, none of them (32767, 32767)");
  }
  if (!v.transforms && !c.transforms.empty()) return fail("this version holds no part transforms");
  return true;
}

}  // namespace

// The buffer is cleared at the start and again when a text does not fit, so a failure leaves no
// partial file in it.
bool WriteSpriteFile(const SpriteFileContents& c, std::vector<std::uint8_t>* bytes, std::string* error) {
  bytes->clear();
  if (!c.version) {
    *error = "no version";
    return false;
  }
  if (!Check(c, error)) return false;
  const Version& v = *c.version;
  Out out(*bytes);
  out.Bytes(std::string(v.magic, 4));
  out.U16(static_cast<std::uint16_t>(c.textures.size()));
  out.U16(static_cast<std::uint16_t>(c.parts.size()));
  out.U16(static_cast<std::uint16_t>(c.pointLists.size()));
  out.U16(static_cast<std::uint16_t>(c.animations.size()));
  std::size_t sections = 0;
  if (v.sectionTable) {
    sections = out.At();
    // Reserves the six table entries as zeros, as their offsets are not known yet. Entry 0
    // receives the table's size, and `mark` fills the others when their sections begin.
    for (int i = 0; i < 6; ++i) out.U32(0);
    out.PutU32(sections, static_cast<std::uint32_t>(kSectionTableSize));
  }
  // Stores the current position as the start of section i, so it must be called just before that
  // section's first byte. Versions without a table need no offsets, and the call does nothing.
  auto mark = [&](int i) {
    if (v.sectionTable) out.PutU32(sections + 4 * i, static_cast<std::uint32_t>(out.At()));
  };

  mark(1);
  for (const SpriteTextureRecord& t : c.textures) {
    out.Field(t.name, kTextureNameSize);
    out.U32(static_cast<std::uint32_t>(t.blend));
  }
  mark(2);
  for (const auto& list : c.pointLists) {
    if (v.points == PointLists::TwoPoints) {
      // Both places are always written. An empty list becomes two stop values, and a list of one
      // point becomes that point and a stop value.
      for (std::size_t i = 0; i < 2; ++i) {
        if (i < list.size()) {
          out.U16(static_cast<std::uint16_t>(list[i].x));
          out.U16(static_cast<std::uint16_t>(list[i].y));
        } else {
          out.U32(kPointListStop);
        }
      }
      continue;
    }
    out.U32(static_cast<std::uint32_t>(list.size()));
    for (const SpritePoint& p : list) {
      out.U16(static_cast<std::uint16_t>(p.x));
      out.U16(static_cast<std::uint16_t>(p.y));
    }
  }
  mark(3);
  for (const SpritePartRecord& p : c.parts) {
    for (std::uint16_t w : {p.texture, p.pattern}) out.U16(w);
    for (std::int16_t w : {p.sourceX, p.sourceY, p.sourceWidth, p.sourceHeight, p.offsetX, p.offsetY})
      out.U16(static_cast<std::uint16_t>(w));
  }
  // Without transforms the table entry stays 0, which the reader takes as no block. Check has
  // already refused transforms for versions that cannot hold them.
  if (!c.transforms.empty()) {
    mark(4);
    out.U32(static_cast<std::uint32_t>(c.transforms.size()));
    for (const SpriteTransformRecord& t : c.transforms) {
      out.U16(t.pattern);
      out.U16(t.index);
      for (float f : t.rotation) out.F32(f);
      for (float f : t.scale) out.F32(f);
    }
  }
  mark(5);
  // Animations take two rounds: all records first, with zeros for offset and length, then the
  // texts, each filling in its own record. The records must be contiguous, as the reader steps
  // through them by a fixed size.
  const std::size_t records = out.At();
  for (const SpriteAnimationRecord& a : c.animations) {
    out.Field(a.name, kAnimationNameSize);
    out.U32(0);
  }
  for (std::size_t i = 0; i < c.animations.size(); ++i) {
    const std::size_t textAt = out.At();
    const std::string& text = c.animations[i].text;
    // Offsets are stored in 16 bits, so texts must stay within the limit. Testing the offset first
    // keeps the subtraction from wrapping: at offset 65530 a text of 6 bytes still fits and one of
    // 7 fails.
    if (textAt >= kAnimationTextLimit || text.size() > kAnimationTextLimit - textAt) {
      *error = "animation texts reach beyond the first 65536 bytes of the file";
      bytes->clear();
      return false;
    }
    // The offset sits right behind the name in record i, and the length follows two bytes later.
    const std::size_t field = records + i * kAnimationRecordSize + kAnimationNameSize;
    out.PutU16(field, static_cast<std::uint16_t>(textAt));
    out.PutU16(field + 2, static_cast<std::uint16_t>(text.size()));
    out.Bytes(text);
  }
  return true;
}
