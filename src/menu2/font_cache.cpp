/*
 * Hands out shared fonts and makes one only when no live font exists for the same key. GetFont
 * looks up a weak entry, asks the registry for a font if that entry has expired, and stores the
 * new one weakly. Map entries remain after their fonts are gone, so a later request reuses the
 * slot.
 */
#include "menu2/font_cache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "core/text_literal.h"

namespace menu2 {
namespace {

struct FontKey {
  int height;
  int face;
  bool bold;
  bool antialiased;
  unsigned textureSize;
  int extra;
  bool operator<(const FontKey& o) const {
    // Heights compare as unsigned, which puts negative ones after positive ones. The map needs
    // only a consistent order, and 20 and -20 remain different keys.
    return std::tie(reinterpret_cast<const unsigned&>(height), face, bold, antialiased, textureSize, extra) <
           std::tie(reinterpret_cast<const unsigned&>(o.height), o.face, o.bold, o.antialiased, o.textureSize,
                    o.extra);
  }
};

std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}

std::map<FontKey, std::weak_ptr<D3DFont>>& Cache() {
  static std::map<FontKey, std::weak_ptr<D3DFont>> cache;
  return cache;
}

const char* FaceName(int face) {
  switch (face) {
    case 0: return "Arial";
    case 1: return Sjis("ＭＳ ゴシック");
    case 2: return Sjis("ＭＳ Ｐゴシック");
    default: return Sjis("ＭＳ Ｐ明朝");
  }
}

}  // namespace

LOGFONTA FaceTemplate(int face, bool antialiased, bool bold) {
  LOGFONTA record{};
  record.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  record.lfQuality = antialiased ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY;
  record.lfCharSet = face == 0 ? ANSI_CHARSET : SHIFTJIS_CHARSET;
  // The record starts zeroed and the copy stops one byte short, so the name stays terminated.
  std::strncpy(record.lfFaceName, FaceName(face), sizeof(record.lfFaceName) - 1);
  return record;
}

FontPtr GetFont(int height, int face, bool bold, int extra) {
  const FontKey key{height, face, bold, true, 256, extra};
  // Held through the creation too, so two threads asking for the same key cannot both make a font.
  std::lock_guard lock(CacheLock());
  std::weak_ptr<D3DFont>& entry = Cache()[key];
  FontPtr font = entry.lock();
  if (font) return font;
  LOGFONTA record = FaceTemplate(face, key.antialiased, bold);
  record.lfHeight = height;
  D3DFont* made = nullptr;
  if (FAILED(D3D_GetFont(&made, &record, key.textureSize, static_cast<DWORD>(extra)))) {
    if (made) made->Release();
    return {};
  }
  if (!made) return {};
  // The last holder may let go on any thread, so the release takes the graphics layer's font lock.
  font = FontPtr(made, [](D3DFont* f) {
    std::lock_guard fontLock(D3D_FontLock());
    f->Release();
  });
  entry = font;
  return font;
}

}  // namespace menu2
