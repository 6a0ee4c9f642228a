/*
 * Translates paths between the engine and the disk. Separators are changed while the text is
 * CP932, stepping over double-byte characters whole because a trail byte can equal "\".
 * DiskPathFor chains EngineToNative and ResolveDiskCase, so only it looks at the disk for letter
 * case.
 */
#include "platform/files/disk_path.h"

#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"
#include "platform/files/mbcs.h"
#include "platform/text_encoding.h"

namespace platform {

bool IsAbsoluteEnginePath(std::string_view path) { return !path.empty() && IsPathSeparator(path[0]); }

std::optional<std::string> EngineToNative(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // "C:..." and "\\server\..." name places that do not exist here.
  if (path.size() >= 2 && path[1] == ':') return std::nullopt;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return std::nullopt;
  // GetProgramFolder ends in "\", so the two parts join directly.
  std::string full = IsAbsoluteEnginePath(path) ? std::string(path) : GetProgramFolder() + std::string(path);
  std::string mapped;
  mapped.reserve(full.size());
  for (std::size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (IsCp932LeadByte(static_cast<unsigned char>(c))) {
      mapped += c;
      // The bounds check covers text cut off after a lead byte.
      if (i + 1 < full.size()) mapped += full[++i];
    } else if (IsPathSeparator(c)) {
      // Adds a slash only if none was just written: "data\\/a.dat" ends in "data/a.dat".
      if (mapped.empty() || mapped.back() != '/') mapped += '/';
    } else {
      mapped += c;
    }
  }
  return Cp932ToUtf8(mapped);
}

std::optional<std::string> DiskPathFor(std::string_view path) {
  auto native = EngineToNative(path);
  if (!native) return std::nullopt;
  return ResolveDiskCase(*native);
}

std::string NativeToEngine(std::string_view native) {
  std::string text = Utf8ToCp932(native);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '/') {
      text[i] = '\\';
    }
  }
  return text;
}

}  // namespace platform
