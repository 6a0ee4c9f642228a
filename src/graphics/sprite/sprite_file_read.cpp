// Reading a sprite file: every count and offset is checked before it is used, so a damaged
// or hostile file is refused rather than read past its end.
#include <cstring>

#include "core/files/resource_path.h"
#include "graphics/sprite/sprite_file.h"

namespace {

using namespace sprite_format;

// Little-endian access to a borrowed buffer, which must outlive the object. The getters do no
// checks themselves, so a successful Has for the same range has to come first.
class Bytes {
 public:
  Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // Dividing before multiplying keeps count * each from overflowing, and subtracting the offset
  // from the size avoids an overflowing sum. In 100 bytes, two 8-byte records at offset 90 fail
  // because 16 exceeds the 10 left. A count of 0 passes even at the very end.
  bool Has(std::size_t offset, std::size_t count, std::size_t each = 1) const {
    if (each != 0 && count > (size_ / each)) return false;
    return offset <= size_ && count * each <= size_ - offset;
  }
  // The low byte comes first: bytes 0x34, 0x12 read as 0x1234.
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(data_[at] | data_[at + 1] << 8); }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(data_[at]) | static_cast<std::uint32_t>(data_[at + 1]) << 8 |
           static_cast<std::uint32_t>(data_[at + 2]) << 16 | static_cast<std::uint32_t>(data_[at + 3]) << 24;
  }
  float F32(std::size_t at) const {
    const std::uint32_t bits = U32(at);
    float f;
    // Copying the bits gives the float without reading memory through a pointer of the wrong type.
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // Text of a zero-terminated field of `width` bytes (all of it when no zero is found).
  std::string Field(std::size_t at, std::size_t width) const {
    const char* p = reinterpret_cast<const char*>(data_ + at);
    return std::string(p, strnlen(p, width));
  }
  // Takes exactly `length` bytes, so zeros inside the text are kept, unlike in Field.
  std::string Text(std::size_t at, std::size_t length) const {
    return std::string(reinterpret_cast<const char*>(data_ + at), length);
  }
  std::size_t size() const { return size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

// Fills `out` one section at a time. Methods with an `end` argument store the offset just past
// their section there, but only on success. The version must be set before PointLists runs, and
// Textures must run before Parts, which checks its indices against the loaded textures.
struct Reader {
  const Bytes& in;
  SpriteFileContents& out;
  std::string& error;

  // Returns false so that a caller can record the reason and leave in one statement.
  bool Fail(const char* why) {
    error = why;
    return false;
  }

  bool Textures(std::size_t at, int count, std::size_t* end) {
    // Checked before the resize, so a count that the data cannot back never causes an allocation.
    // The header check has already ruled out negative counts, which would turn into huge sizes
    // here.
    if (!in.Has(at, count, kTextureRecordSize)) return Fail("texture records lie outside the file");
    out.textures.resize(count);
    for (int i = 0; i < count; ++i, at += kTextureRecordSize) {
      out.textures[i].name = in.Field(at, kTextureNameSize);
      out.textures[i].blend = static_cast<std::int32_t>(in.U32(at + kTextureNameSize));
      if (!IsSafeResourceName(out.textures[i].name)) return Fail("a picture name leaves the sprite folder");
    }
    *end = at;
    return true;
  }

  // Reads one list per pattern in either of two layouts: a fixed slot of up to two points, or a
  // 32-bit count followed by that many points.
  bool PointLists(std::size_t at, int count, std::size_t* end) {
    out.pointLists.resize(count);
    for (int j = 0; j < count; ++j) {
      std::vector<SpritePoint>& list = out.pointLists[j];
      std::size_t n = 0;
      if (out.version->points == PointLists::TwoPoints) {
        if (!in.Has(at, kVersion3PointListSize)) return Fail("point lists lie outside the file");
        while (n < 2 && in.U32(at + n * kPointSize) != kPointListStop) ++n;
        for (std::size_t i = 0; i < n; ++i) list.push_back({in.I16(at + i * kPointSize), in.I16(at + i * kPointSize + 2)});
        // The slot has the same size however many points it holds, so the position moves by all of
        // it even when the stop value came first.
        at += kVersion3PointListSize;
        continue;
      }
      if (!in.Has(at, 4)) return Fail("point lists lie outside the file");
      n = in.U32(at);
      at += 4;
      // The count comes straight from the file and must be proven to fit before `reserve` uses it.
      if (!in.Has(at, n, kPointSize)) return Fail("a point list is longer than the file");
      list.reserve(n);
      for (std::size_t i = 0; i < n; ++i, at += kPointSize) list.push_back({in.I16(at), in.I16(at + 2)});
    }
    *end = at;
    return true;
  }

  bool Parts(std::size_t at, int count, std::size_t* end) {
    if (!in.Has(at, count, kPartRecordSize)) return Fail("part records lie outside the file");
    out.parts.resize(count);
    for (int i = 0; i < count; ++i, at += kPartRecordSize) {
      SpritePartRecord& p = out.parts[i];
      p.texture = in.U16(at);
      p.pattern = in.U16(at + 2);
      p.sourceX = in.I16(at + 4);
      p.sourceY = in.I16(at + 6);
      p.sourceWidth = in.I16(at + 8);
      p.sourceHeight = in.I16(at + 10);
      p.offsetX = in.I16(at + 12);
      p.offsetY = in.I16(at + 14);
      // Drawing indexes the texture list with this number, so an index outside the list is refused
      // at load.
      if (p.texture >= out.textures.size()) return Fail("a part names a texture the file does not have");
    }
    *end = at;
    return true;
  }

  // Unlike the other sections, this one carries its own 32-bit count in front of the records.
  bool Transforms(std::size_t at) {
    if (!in.Has(at, 4)) return Fail("the part-transform block lies outside the file");
    const std::uint32_t count = in.U32(at);
    at += 4;
    if (!in.Has(at, count, kTransformRecordSize)) return Fail("part-transform records lie outside the file");
    out.transforms.resize(count);
    for (std::uint32_t i = 0; i < count; ++i, at += kTransformRecordSize) {
      SpriteTransformRecord& t = out.transforms[i];
      t.pattern = in.U16(at);
      t.index = in.U16(at + 2);
      // Three rotations start at byte 4 and three scales at byte 16, so a = 1 reads bytes 8 and
      // 20.
      for (int a = 0; a < 3; ++a) {
        t.rotation[a] = in.F32(at + 4 + 4 * a);
        t.scale[a] = in.F32(at + 16 + 4 * a);
      }
    }
    return true;
  }

  // Each record holds a name, then the 16-bit offset and length of its text. The offset counts
  // from the start of the file, not of this section, and each text is checked on its own.
  bool Animations(std::size_t at, int count) {
    if (!in.Has(at, count, kAnimationRecordSize)) return Fail("animation records lie outside the file");
    out.animations.resize(count);
    for (int i = 0; i < count; ++i, at += kAnimationRecordSize) {
      const std::size_t textAt = in.U16(at + kAnimationNameSize);
      const std::size_t length = in.U16(at + kAnimationNameSize + 2);
      if (!in.Has(textAt, length)) return Fail("an animation text lies outside the file");
      out.animations[i].name = in.Field(at, kAnimationNameSize);
      out.animations[i].text = in.Text(textAt, length);
    }
    return true;
  }
};

}  // namespace

// `out` is emptied first, and after a failure it may hold the sections read so far, so callers
// should use it only when the result is true.
bool ReadSpriteFile(const unsigned char* data, std::size_t size, SpriteFileContents* out, std::string* error) {
  *out = SpriteFileContents{};
  const Bytes in(data, size);
  Reader r{in, *out, *error};
  // This must precede the magic comparison and the counts, which read the header without further
  // checks.
  if (!in.Has(0, kHeaderSize)) return r.Fail("the file is shorter than its header");
  if (std::memcmp(data, "SPA", 3) != 0 && std::memcmp(data, "SPX", 3) != 0) return r.Fail("not a sprite file");
  out->version = FindVersion(data);
  if (!out->version) return r.Fail("unknown sprite file version");
  // Counts are signed 16-bit values, so 0xFFFF reads as -1 and is refused below.
  const int textures = in.I16(4), parts = in.I16(6), lists = in.I16(8), animations = in.I16(10);
  if (textures < 0 || parts < 0 || lists < 0 || animations < 0) return r.Fail("negative count in the header");
  if (textures > kMaxTextures) return r.Fail("more than 256 textures");
  const bool hasLists = out->version->points != PointLists::None;

  std::size_t at = kHeaderSize;
  // Without a section table the sections follow one another. `at` goes in as the start and comes
  // back as the end, so the order of these calls is the layout of the file.
  if (!out->version->sectionTable) {
    return r.Textures(at, textures, &at) && (!hasLists || r.PointLists(at, lists, &at)) &&
           r.Parts(at, parts, &at) && r.Animations(at, animations);
  }
  if (!in.Has(kHeaderSize, kSectionTableSize)) return r.Fail("the section table lies outside the file");
  // Table entries are offsets from the start of the file. Entry 0 is not used here.
  auto section = [&](int i) { return static_cast<std::size_t>(in.U32(kHeaderSize + 4 * i)); };
  std::size_t end = 0;
  if (!r.Textures(section(1), textures, &end) || !r.PointLists(section(2), lists, &end) ||
      !r.Parts(section(3), parts, &end))
    return false;
  // An offset of 0 means the file has no transform block.
  if (section(4) != 0 && !r.Transforms(section(4))) return false;
  return r.Animations(section(5), animations);
}

std::vector<SpritePartTransform> ResolvePartTransforms(const std::vector<SpritePartRecord>& parts,
                                                       const std::vector<SpriteTransformRecord>& transforms) {
  std::vector<SpritePartTransform> result(parts.size());
  // With parts of patterns 7, 3, 7, a record for pattern 7 with index 2 reaches the last part and
  // applies. Index 1 reaches the part of pattern 3 and is skipped, as is a record whose pattern
  // has no part. When two records reach the same part, the later one wins.
  for (const SpriteTransformRecord& t : transforms) {
    std::size_t first = 0;
    while (first < parts.size() && parts[first].pattern != t.pattern) ++first;
    const std::size_t k = first + t.index;
    if (first == parts.size() || k >= parts.size() || parts[k].pattern != t.pattern) continue;
    std::memcpy(result[k].rotation, t.rotation, sizeof t.rotation);
    std::memcpy(result[k].scale, t.scale, sizeof t.scale);
  }
  return result;
}
