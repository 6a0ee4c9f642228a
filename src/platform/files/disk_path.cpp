#include "platform/files/disk_path.h"

#include <iconv.h>

#include <cerrno>

#include "platform/files/base_folders.h"
#include "platform/files/case_lookup.h"
#include "platform/files/mbcs.h"

namespace platform {
namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One converter per thread and direction: iconv descriptors carry state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view in) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    while (srcLeft > 0) {
      if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) return std::nullopt;
        const std::size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      }
    }
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  thread_local Converter converter("UTF-8", "CP932");
  return converter.Convert(text);
}

std::optional<std::string> Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  thread_local Converter converter("CP932", "UTF-8");
  return converter.Convert(text);
}

bool IsAbsoluteEnginePath(std::string_view path) { return !path.empty() && IsPathSeparator(path[0]); }

std::optional<std::string> EngineToNative(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // "C:..." and "\\server\..." name places that do not exist here.
  if (path.size() >= 2 && path[1] == ':') return std::nullopt;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') return std::nullopt;
  std::string full = IsAbsoluteEnginePath(path) ? std::string(path) : GetProgramFolder() + std::string(path);
  std::string mapped;
  mapped.reserve(full.size());
  for (std::size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (IsLeadByte932(static_cast<unsigned char>(c))) {
      mapped += c;
      if (i + 1 < full.size()) mapped += full[++i];
    } else if (IsPathSeparator(c)) {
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
  std::string text = Utf8ToCp932(native).value_or(std::string(native));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte932(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '/') {
      text[i] = '\\';
    }
  }
  return text;
}

}  // namespace platform
