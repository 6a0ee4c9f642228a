/*
 * Turns the build's version numbers and texts into the forms the program shows or compares.
 * MakeFixedFileInfo packs the numbers into 16-bit halves, and the small readers below take them
 * apart again for the short, packed and text forms. The module path, fixed info, product
 * description and text parts are function-local statics, built at first use and then shared.
 */
#include "core/version.h"

#include <algorithm>
#include <cstdio>

#include "platform/build_info.h"
#include "platform/files/base_folders.h"

namespace {

unsigned Major(const VS_FIXEDFILEINFO* i) { return HIWORD(i->dwProductVersionMS); }
unsigned Minor(const VS_FIXEDFILEINFO* i) { return LOWORD(i->dwProductVersionMS); }
unsigned Third(const VS_FIXEDFILEINFO* i) { return HIWORD(i->dwProductVersionLS); }

std::string FileNameWithoutExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  // A dot in first place is part of the name, so ".tool" stays whole while "game.exe" becomes
  // "game".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

VS_FIXEDFILEINFO MakeFixedFileInfo(unsigned major, unsigned minor, unsigned third) {
  VS_FIXEDFILEINFO info;
  // Major sits in the high word and minor in the low word: 1.2.3 gives 0x00010002 here and
  // 0x00030000 below.
  info.dwProductVersionMS = (major << 16) | (minor & 0xFFFF);
  info.dwProductVersionLS = (third & 0xFFFF) << 16;
  info.dwFileVersionMS = info.dwProductVersionMS;
  info.dwFileVersionLS = info.dwProductVersionLS;
  return info;
}

const std::string& GetModuleFilePath() {
  static const std::string path = platform::GetExecutablePath();
  return path;
}

const VS_FIXEDFILEINFO* GetModuleVersionInfo() {
  static const VS_FIXEDFILEINFO info =
      MakeFixedFileInfo(VOSTREL_VERSION_MAJOR, VOSTREL_VERSION_MINOR, VOSTREL_VERSION_PATCH);
  return &info;
}

int ShortProductVersion(const VS_FIXEDFILEINFO* info) {
  if (!info) return 256;
  // For 1.2.3, v is 2 * 10 + 3 = 23 and the result is 256 + 23 = 279. Capping v at 255 keeps it
  // out of the major's byte.
  unsigned v = Minor(info) * 10 + Third(info);
  if (v > 254) v = 255;
  return static_cast<int>((std::min(Major(info), 255u) << 8) | v);
}

int GetShortProductVersion() { return ShortProductVersion(GetModuleVersionInfo()); }

std::uint32_t PackedProductVersion(const VS_FIXEDFILEINFO* info) {
  if (!info) return 0;
  // 1.2.3 becomes 0x01020003. Minor must stay below 256 to keep clear of the major's bits.
  return ((Major(info) * 256 | Minor(info)) << 16) | Third(info);
}

std::uint32_t GetPackedProductVersion() { return PackedProductVersion(GetModuleVersionInfo()); }

std::string GetFileDescription() {
  std::string description = VOSTREL_DESCRIPTION;
  if (!description.empty()) return description;
  return FileNameWithoutExtension(GetModuleFilePath());
}

const std::string& GetProductDescription() {
  static const std::string description = GetFileDescription();
  return description;
}

char VersionLetter(unsigned third) {
  // 1 gives 'a' and 3 gives 'c'; the letters run out after 26.
  return third == 0 ? ' ' : static_cast<char>('a' + (third - 1));
}

std::string FormatModuleVersionText(const ModuleVersionInfo& info) {
  char buf[1024];
  // Version 1.2.3 reads "Ver.1.02c". snprintf cuts the text at 1023 characters, so long
  // descriptions cannot overrun buf.
  std::snprintf(buf, sizeof buf, "%s Ver.%d.%02d%c%sCopyright %s", info.description.c_str(),
                info.major, info.minor, VersionLetter(info.third), "\r\n",
                info.copyright.c_str());
  return buf;
}

std::string GetModuleVersionText() {
  static const ModuleVersionInfo info = [] {
    const VS_FIXEDFILEINFO* fixed = GetModuleVersionInfo();
    ModuleVersionInfo m;
    // Taken as the build gives it, without the fall back to the file name that GetFileDescription
    // has.
    m.description = VOSTREL_DESCRIPTION;
    m.copyright = VOSTREL_COPYRIGHT;
    m.major = static_cast<std::uint16_t>(Major(fixed));
    m.minor = static_cast<std::uint16_t>(Minor(fixed));
    m.third = static_cast<std::uint16_t>(Third(fixed));
    return m;
  }();
  return FormatModuleVersionText(info);
}
