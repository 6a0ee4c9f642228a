#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

std::string Convert(std::string_view text, const char* to, const char* from, const char* bad) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out;
  std::vector<char> buffer(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer.data(), dst - buffer.data());
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      out += bad;  // invalid or truncated sequence: skip one byte
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view text) { return Convert(text, "UTF-8", "CP932", "\xEF\xBF\xBD"); }
std::string Utf8ToCp932(std::string_view text) { return Convert(text, "CP932", "UTF-8", "?"); }

}  // namespace platform
