/*
 * Turns a face name and style into a font file by trying families in order: the alias's family, or
 * the name itself without an alias, then the Japanese fallbacks. fontconfig proposes one file per
 * family, and a proposal counts only if its character set holds the whole test text. Successful
 * answers go into a map behind a mutex held for the whole lookup; failures are not stored, so the
 * next call searches again. Coverage of other text is asked of the font file itself through
 * FreeType.
 */
#include "platform/text/font_alias.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/text/font_file_memory.h"
#include "platform/text_encoding.h"

namespace platform::text {

namespace {

constexpr const char kJapaneseTest[] = "あア漢字ｱ、。";

constexpr FontAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic", kJapaneseTest},
    {"MS Gothic", "IPAGothic", kJapaneseTest},
    {"ＭＳ Ｐゴシック", "IPAPGothic", kJapaneseTest},
    {"MS PGothic", "IPAPGothic", kJapaneseTest},
    {"Arial", "Liberation Sans", "AaZz09!?"},
};

// Families tried, in order, when the face's own family does not cover its test string:
// the game's text is Japanese, so a Japanese gothic is the safe answer.
constexpr const char* kFallbackFamilies[] = {"IPAGothic", "IPAPGothic"};

// Joins surrogate pairs, since the character sets are asked by code point. The pair D842 DFB7
// gives 0x10000 + (0x42 << 10) + 0x3B7 = U+20BB7; a surrogate without its partner is passed on as
// it is.
std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::u16string u16 = Utf8ToUtf16(utf8);
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < u16.size(); ++i) {
    char32_t c = u16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size()) {
      char32_t low = u16[i + 1];
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    out.push_back(c);
  }
  return out;
}

// Folds A to Z only; the bytes of multi-byte UTF-8 characters lie above 0x7F and must match
// exactly.
bool AsciiEqualNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  // Both texts must end together, or "Arial" would match a longer name such as "Arial Black".
  return i == a.size() && !b[i];
}

const FontAlias* FindAlias(const std::string& face) {
  for (const auto& alias : kAliases)
    if (AsciiEqualNoCase(face, alias.face)) return &alias;
  return nullptr;
}

// Copies the text because the pattern owns it and frees it when destroyed.
std::string StringOf(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// fontconfig's best match for a family and style, accepted only when it covers the test text.
bool MatchFamily(const std::string& family, bool bold, bool italic, const std::vector<char32_t>& test,
                 ResolvedFont* out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // fontconfig expects both substitutions before a match: the first applies the configured rules,
  // the second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool ok = false;
  FcCharSet* charset = nullptr;
  // The set belongs to the match and is not freed here. A match without one counts as covering
  // nothing.
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch && charset) {
    ok = true;
    for (char32_t c : test)
      if (!FcCharSetHasChar(charset, c)) ok = false;
  }
  std::string file = StringOf(match, FC_FILE);
  if (ok && !file.empty()) {
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    out->file = file;
    out->index = index;
    out->family = StringOf(match, FC_FAMILY);
    // fontconfig answers a bold request for a family without a bold file with the regular
    // file, marked for emboldening (and sometimes with the weight asked for).
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    // Demi-bold and heavier count as bold.
    out->boldFace = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
    out->italicFace = slant != FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok && !file.empty();
}

}  // namespace

std::span<const FontAlias> FontAliases() { return kAliases; }

bool ResolveFont(const std::string& face, bool bold, bool italic, ResolvedFont* out) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, bool, bool>, ResolvedFont> known;
  std::lock_guard guard(lock);
  // The key holds the name as spelled, so "arial" and "Arial" get separate entries though they
  // share an alias.
  auto key = std::make_tuple(face, bold, italic);
  if (auto it = known.find(key); it != known.end()) {
    *out = it->second;
    return true;
  }
  if (!FcInit()) return false;
  const FontAlias* alias = FindAlias(face);
  // A face outside the table must cover the Japanese text: a purely Latin family asked for by name
  // gives way to a fallback.
  std::vector<char32_t> test = CodePoints(alias ? alias->test : kJapaneseTest);
  std::vector<std::string> families{alias ? alias->family : face};
  for (const char* f : kFallbackFamilies) families.emplace_back(f);
  for (const auto& family : families) {
    ResolvedFont found;
    if (MatchFamily(family, bold, italic, test, &found)) {
      known[key] = found;
      *out = found;
      return true;
    }
  }
  return false;
}

// Uses a library of its own for the call, apart from the shared one. Glyph index 0 means the font
// lacks the character; empty text is covered as soon as the file opens.
bool FontCovers(const ResolvedFont& font, const std::string& utf8) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool ok = NewSharedFace(library, font.file, font.index, &face) == 0;
  if (ok) {
    for (char32_t c : CodePoints(utf8))
      if (FT_Get_Char_Index(face, c) == 0) ok = false;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace platform::text
