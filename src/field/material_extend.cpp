// The material extension reader: entries started by "@texture" or "@material", each filled
// by the setting keywords that follow it.
#include "field/material_extend.h"

#include <cmath>
#include <cstring>

#include "core/files/file_access.h"
#include "field/extend_messages.h"
#include "field/keyword_args.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_texture.h"
#include "graphics/mb_text.h"

namespace {

// More frames than any texture animation has; a larger count is refused before it is allocated.
constexpr std::int32_t kMaxAnimeFrames = 4096;

// Pairs a word of the text with the number stored in the entry.
struct Word {
  const char* text;
  std::int32_t value;
};

// MaterialBlendNumber looks words up here too, so a changed number reaches its callers as well as
// "@blend".
constexpr Word kBlendWords[] = {{"none", 0},    {"copy", 1},   {"copya", 2},  {"copym", 3},  {"mask", 4},
                                {"step", 5},    {"multi", 6},  {"anti", 7},   {"alpha0", 8}, {"alpha", 9},
                                {"alpha2", 10}, {"alpha3", 11}, {"add0", 12}, {"add", 13},   {"sub", 14}};
// The third word is why this setting is stored as a number and not as a flag.
constexpr Word kZEnableWords[] = {{"true", 1}, {"false", 0}, {"usew", 2}};
constexpr Word kZWriteWords[] = {{"true", 1}, {"false", 0}, {"only", 2}};
constexpr Word kCullWords[] = {{"none", 1}, {"cw", 2}, {"ccw", 3}, {"cw_ccw", 12}, {"ccw_cw", 13}};

// The array size is deduced, so a table can grow without a separate count. On a miss the value is
// left as it was.
template <std::size_t N>
bool LookUp(const Word (&words)[N], const char* token, std::int32_t* value) {
  for (const Word& w : words) {
    if (CTextLoader::Equal(token, w.text)) {
      *value = w.value;
      return true;
    }
  }
  return false;
}

// A word argument looked up in its table; the keyword's error when it is missing or unknown.
template <std::size_t N>
bool ReadWord(CTextLoader& loader, const char* message, const Word (&words)[N], std::int32_t* value) {
  // Word has already logged a missing argument, so only an unknown word is reported here.
  KeywordArgs args(loader, message);
  const char* token = args.Word();
  if (!token) return false;
  if (!LookUp(words, token, value)) return args.Fail(token);
  return true;
}

// Clears as well as sets, so a later "@caster 0" undoes an earlier "@caster 1" in the same entry.
void SetBit(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// One setting keyword for the newest entry; false after logging its error.
bool ReadSetting(CXFileExtend& reader, const char* keyword) {
  // Needs at least one entry; Parse appends one before it reads any setting.
  SXFileMaterialExtend& e = reader.entries.back();
  auto is = [keyword](const char* word) { return CTextLoader::Equal(keyword, word); };
  using A = KeywordArgs;

  if (is("@blend")) return ReadWord(reader, kBlend, kBlendWords, &e.drawGroup);
  if (is("@layer")) {
    A args(reader, kLayer);
    std::int32_t n = 0;
    if (!args.Int(&n)) return false;
    // The range check comes after Int has accepted the token, so the loader's current token is
    // still the offending one and can be logged.
    if (n < 0 || n > 15) return args.Fail(reader.CurrentToken());
    e.layer = n;
    return true;
  }
  if (is("@zenable")) return ReadWord(reader, kZEnable, kZEnableWords, &e.zEnable);
  if (is("@zwrite")) return ReadWord(reader, kZWrite, kZWriteWords, &e.zWrite);
  if (is("@cull")) return ReadWord(reader, kCull, kCullWords, &e.cullMode);
  if (is("@poket") || is("@clip")) {
    // Takes away the plain bit but leaves other kinds alone, so an entry with both "@poket" and
    // "@clip" carries both bits.
    e.flags = (e.flags & ~kMaterialPlain) | (is("@poket") ? kMaterialPocket : kMaterialClip);
    return true;
  }
  if (is("@trans")) {
    // The flags are set before any argument is read because "@trans" is complete on its own. The
    // same reasoning gives the returns below: an absent argument ends the keyword successfully, a
    // wrong one fails.
    e.flags = (e.flags & ~kMaterialPlain) | kMaterialTrans;
    A args(reader, kTrans);
    float x = 0;
    std::int32_t n = 0, m = 0;
    A::Optional got = args.OptionalReal(&x);
    if (got != A::kGot) return got == A::kAbsent;
    got = args.OptionalInt(&n);
    if (got != A::kGot) return got == A::kAbsent;
    // The integer counts in 255ths: 128 gives about 0.502.
    e.minAlpha = static_cast<float>(n) / 255.0f;
    return args.OptionalInt(&m) != A::kWrong;
  }
  if (is("@water")) {
    e.flags |= kMaterialWater | kMaterialWater2;
    // Defaults are stored first and then overwritten by whatever arguments follow: "@water 0.1"
    // ends with 0.1 and 0.02.
    e.water1 = 0.06f;
    e.water2 = 0.02f;
    A args(reader, kWater);
    A::Optional got = args.OptionalReal(&e.water1);
    if (got != A::kGot) return got == A::kAbsent;
    got = args.OptionalReal(&e.water2);
    // Only an explicit 0 as the second argument takes the second water bit away again; leaving the
    // argument out keeps it.
    if (got == A::kGot && e.water2 == 0.0f) e.flags &= ~kMaterialWater2;
    return got != A::kWrong;
  }
  if (is("@reflect")) {
    e.flags |= kMaterialReflect;
    return true;
  }
  if (is("@reflect_caster")) {
    std::int32_t n = 0;
    if (!A(reader, kReflectCaster).Int(&n)) return false;
    // Two separate bits allow three states: caster, not a caster, and nothing said when the
    // keyword is absent.
    e.flags |= n != 0 ? kMaterialReflectCaster : kMaterialNotReflectCaster;
    return true;
  }
  if (is("@bump") || is("@bumpmap")) {
    A args(reader, kBump);
    // The name is read before the flag is set, so a missing name never leaves the bump bit without
    // a map. "@normalmap" and "@multi" keep the same order.
    if (!args.Name(&e.bumpMapName)) return false;
    e.flags |= kMaterialBump;
    return args.OptionalInt(&e.bumpLevel) != A::kWrong;
  }
  if (is("@normalmap")) {
    A args(reader, kNormalMap);
    if (!args.Name(&e.normalMapName)) return false;
    e.flags |= kMaterialNormalMap;
    return args.OptionalReal(&e.normalMapValue) != A::kWrong;
  }
  if (is("@multi")) {
    A args(reader, kMulti);
    if (!args.Name(&e.multiName)) return false;
    e.flags |= kMaterialMulti;
    // The second value can only be given after the first; each one left out keeps what the entry
    // already holds.
    const A::Optional got = args.OptionalReal(&e.multiU);
    if (got != A::kGot) return got == A::kAbsent;
    return args.OptionalReal(&e.multiV) != A::kWrong;
  }
  if (is("@scroll")) {
    A args(reader, kScroll);
    std::int32_t n = 0;
    if (!args.Int(&n)) return false;
    if (n < 0 || n > 2) return args.Fail(reader.CurrentToken());
    e.scrollMode = n;
    // Values fill the array from the front, and the first absent one ends the keyword with the
    // remaining elements unchanged.
    for (float& value : e.scroll) {
      const A::Optional got = args.OptionalReal(&value);
      if (got != A::kGot) return got == A::kAbsent;
    }
    return true;
  }
  if (is("@anime")) {
    A args(reader, kAnime);
    std::int32_t n = 0;
    if (!args.Int(&n)) return false;
    // A negative or absurd count is refused before anything is allocated.
    if (n < 0 || n > kMaxAnimeFrames) return args.Fail(reader.CurrentToken());
    float interval = 0;
    if (!args.Real(&interval)) return false;
    // The frame is the clock divided by the interval: none at or below zero.
    if (!(interval > 0.0f) || !std::isfinite(interval)) return args.Fail(reader.CurrentToken());
    // Reached only after both arguments have passed, so a refused "@anime" keeps the earlier
    // frames. Clearing before the resize makes all n frames fresh ones even when the keyword is
    // repeated.
    e.animeFrames.clear();
    e.animeFrames.resize(static_cast<std::size_t>(n));
    e.animeInterval = interval;
    return true;
  }
  if (is("@caster") || is("@receiver")) {
    const bool caster = is("@caster");
    std::int32_t n = 0;
    if (!A(reader, caster ? kCaster : kReceiver).Int(&n)) return false;
    SetBit(e.flags, caster ? kMaterialCaster : kMaterialReceiver, n != 0);
    return true;
  }
  if (is("@zbias")) {
    float x = 0;
    if (!A(reader, kZBias).Real(&x)) return false;
    // Out-of-range values are clamped without an error, unlike "@layer": 20 becomes 16 and -3
    // becomes 0.
    e.zBias = std::max(0.0f, std::min(16.0f, x));
    return true;
  }
  if (is("@trace")) {
    A args(reader, kTrace);
    // All three numbers are read before any bit changes, so an incomplete "@trace" leaves the
    // flags as they were.
    std::int32_t v[3] = {};
    for (std::int32_t& n : v)
      if (!args.Int(&n)) return false;
    SetBit(e.flags, kMaterialTrace1, v[0] != 0);
    SetBit(e.flags, kMaterialTrace2, v[1] != 0);
    SetBit(e.flags, kMaterialTrace3, v[2] != 0);
    return true;
  }
  // Keywords without an argument that only ever set their bit; another of this kind needs just one
  // more table row.
  struct Switch {
    const char* keyword;
    std::uint32_t bit;
  };
  static constexpr Switch kSwitches[] = {{"@effect_only", kMaterialEffectOnly},
                                         {"@normal_light", kMaterialNormalLight},
                                         {"@fog_disable", kMaterialFogDisable},
                                         {"@light_disable", kMaterialLightDisable}};
  for (const Switch& s : kSwitches) {
    if (is(s.keyword)) {
      e.flags |= s.bit;
      return true;
    }
  }
  // An unknown keyword is an error, not skipped: false makes Parse stop at this point.
  reader.Error(kBadData, keyword);
  return false;
}

// 0 means the token starts no entry, so both kind constants have to be nonzero.
std::int32_t EntryKind(const char* token) {
  if (CTextLoader::Equal(token, "@texture")) return kExtendTexture;
  if (CTextLoader::Equal(token, "@material")) return kExtendMaterial;
  return 0;
}

// The part of a path behind its last folder separator or drive colon; the second byte of a
// double-byte character (0x5C in many kanji) separates nothing.
const char* BaseName(const char* path) {
  // Without a separator the whole path is returned, and a path ending in one gives an empty
  // string. The result points into the argument and lives only as long as it does.
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    // The test of p[1] keeps a lone lead byte at the end from carrying the loop past the
    // terminator.
    if (MbIsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  return base;
}

}  // namespace

// A copy shares the texture and takes a reference of its own, which its destructor gives back.
FieldTextureRef::FieldTextureRef(const FieldTextureRef& other) : texture_(other.texture_) {
  if (texture_) ++texture_->refCount;
}

FieldTextureRef::~FieldTextureRef() { reset(); }

// Takes over the caller's reference without adding one. The member is replaced before the old
// texture is released, so it never points at something already given up.
void FieldTextureRef::reset(D3DTexture* adopted) {
  D3DTexture* old = texture_;
  texture_ = adopted;
  if (old) old->Release();
}

// -1 marks an unknown word because 0 is already the number of "none".
std::int32_t MaterialBlendNumber(const char* word) {
  std::int32_t value = -1;
  return LookUp(kBlendWords, word, &value) ? value : -1;
}

CXFileExtend::CXFileExtend() : CTextLoader("CXFileExtend") {}

CXFileExtend::~CXFileExtend() = default;

// Expects the first token to be read already. After an error the entries read so far stay in the
// list, including the newest one with the settings it had received.
bool CXFileExtend::Parse(const char* token) {
  while (token) {
    const std::int32_t kind = EntryKind(token);
    if (!kind) {
      Error(kBadData, token);
      return false;
    }
    entries.emplace_back();
    entries.back().kind = kind;
    const char* name = NextToken();
    if (!name) {
      Error(kNoName);
      return false;
    }
    entries.back().name = name;
    // Stops at the next entry's starting token, which the outer loop then handles without reading
    // it again; a null token ends both loops.
    for (token = NextToken(); token && !EntryKind(token); token = NextToken())
      if (!ReadSetting(*this, token)) return false;
  }
  return true;
}

// The first match wins when a name occurs twice, and a null name matches nothing.
SXFileMaterialExtend* CXFileExtend::Find(std::int32_t kind, const char* name) {
  for (SXFileMaterialExtend& e : entries)
    if (e.kind == kind && name && MbEqualIgnoringCase(e.name.c_str(), name)) return &e;
  return nullptr;
}

const SXFileMaterialExtend* CXFileExtend::Find(std::int32_t kind, const char* name) const {
  // Casting const away is sound here because the other overload only searches.
  return const_cast<CXFileExtend*>(this)->Find(kind, name);
}

// An entry for the material's name takes precedence over one for its texture. The texture is
// compared without its folder, so "@texture" entries must hold the bare file name.
const SXFileMaterialExtend* CXFileExtend::FindSubset(const char* materialName, const char* texturePath) const {
  if (materialName)
    if (const SXFileMaterialExtend* e = Find(kExtendMaterial, materialName)) return e;
  if (texturePath && *texturePath) return Find(kExtendTexture, BaseName(texturePath));
  return nullptr;
}

CXFileExtend* LoadXFileExtend(const char* modelPath) {
  if (!modelPath || !*modelPath) return nullptr;
  std::string path = modelPath;
  const std::size_t base = static_cast<std::size_t>(BaseName(modelPath) - modelPath);
  const std::size_t dot = path.rfind('.');
  // Only a dot in the file name part is cut: "a.b/door" becomes "a.b/door.txt", and "door.x"
  // becomes "door.txt".
  if (dot != std::string::npos && dot >= base) path.erase(dot);
  path += ".txt";
  if (!LocateFile(path.c_str(), nullptr, nullptr)) return nullptr;
  auto* reader = new CXFileExtend;
  // The result of Load is not looked at, so after a parse error the caller still receives a reader
  // with the entries read up to there. The caller owns the returned object.
  reader->Load(path.c_str());
  return reader;
}

// The folder comes from A with its separator: "field/town/a.x" and "tex/b.bmp" give
// "field/town/b.bmp". An empty result means that B names no file.
std::string MakeSiblingPath(const char* fileA, const char* fileB) {
  const std::string a = fileA ? fileA : "";
  const std::string b = BaseName(fileB ? fileB : "");
  // Only B's file name is used, so a name from a file never leaves A's folder; "." and ".."
  // name no file there.
  if (b.empty() || b == "." || b == "..") return {};
  return a.substr(0, static_cast<std::size_t>(BaseName(a.c_str()) - a.c_str())) + b;
}

void MakeSiblingPath(char* out, std::size_t outSize, const char* fileA, const char* fileB) {
  if (!out || outSize == 0) return;
  const std::string path = MakeSiblingPath(fileA, fileB);
  // A path too long for the buffer is cut to outSize - 1 bytes, which leaves room for the
  // terminator. A refused name gives an empty string.
  const std::size_t n = std::min(path.size(), outSize - 1);
  std::memcpy(out, path.data(), n);
  out[n] = '\0';
}

// Answers from the depth format in the application's parameters, and false when there is no
// application object.
bool HasStencilBuffer() {
  if (!g_d3dApp) return false;
  const D3DFORMAT format = g_d3dApp->Parameters().AutoDepthStencilFormat;
  return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4;
}
