// The program's version information. The fields of an executable's version resource come
// from the build (the CMake project's version, description and copyright), read once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0xFEEF04BD;
  DWORD dwStrucVersion = 0x00010000;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0x3F;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0;
  DWORD dwFileType = 1;
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};

// What the version text is made of.
struct ModuleVersionInfo {
  std::string description;
  std::string copyright;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t third = 0;
};

// The executable's full path, read once.
const std::string& GetModuleFilePath();

// The fixed version information, or null when the program has none.
const VS_FIXEDFILEINFO* GetModuleVersionInfo();

// (min(major, 255) << 8) | v with v = minor * 10 + third, or 255 when that exceeds 254;
// 256 without version information.
int GetShortProductVersion();
int ShortProductVersion(const VS_FIXEDFILEINFO* info);

// ((major * 256 | minor) << 16) | third; 0 without version information.
std::uint32_t GetPackedProductVersion();
std::uint32_t PackedProductVersion(const VS_FIXEDFILEINFO* info);

// The product description (window title, the log's product line), read once.
const std::string& GetProductDescription();
// The description, or the executable's file name without its extension when there is none.
std::string GetFileDescription();

// "%s Ver.%d.%02d%c\r\nCopyright %s".
std::string GetModuleVersionText();
std::string FormatModuleVersionText(const ModuleVersionInfo& info);

// The letter after the version number: 'a' + (third - 1), or a blank for 0.
char VersionLetter(unsigned third);

// The version information the build describes: product version major.minor.third.0.
VS_FIXEDFILEINFO MakeFixedFileInfo(unsigned major, unsigned minor, unsigned third);
