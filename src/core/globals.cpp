/*
 * Defines the core's shared start values; the default font is filled in by a function call during
 * static initialisation.
 */
#include "core/globals.h"

#include <cstring>

int g_desktopWidth = 1024;
int g_desktopHeight = 576;
D3DPRESENT_PARAMETERS g_presentParams{};
LOGFONTA g_defaultFont = DefaultFontTemplate();
bool g_quitting = false;

LOGFONTA DefaultFontTemplate() {
  LOGFONTA font{};
  font.lfHeight = 20;
  font.lfWeight = FW_BOLD;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = ANTIALIASED_QUALITY;
  // "ＭＳ ゴシック" in CP932.
  static const char kFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
  // The size counts the literal's terminating zero byte too.
  std::memcpy(font.lfFaceName, kFace, sizeof kFace);
  return font;
}
