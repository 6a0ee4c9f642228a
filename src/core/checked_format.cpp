#include "core/checked_format.h"

#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Widths and precisions beyond this are copied as they stand: a data text cannot ask for a
// field that fills the whole buffer.
constexpr std::size_t kMaxDigits = 2;

}  // namespace

std::string format_checked(const char* format, std::initializer_list<format_value_t> values, std::size_t limit) {
  std::string out;
  if (!format) return out;
  const format_value_t* next = values.begin();
  const char* p = format;
  while (*p && out.size() < limit) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    // Parse one conversion: flags, width, precision, then the letter.
    const char* q = p + 1;
    while (is_flag(*q)) ++q;
    const char* width = q;
    while (is_digit(*q)) ++q;
    bool sane = static_cast<std::size_t>(q - width) <= kMaxDigits;
    if (*q == '.') {
      const char* precision = ++q;
      while (is_digit(*q)) ++q;
      sane = sane && static_cast<std::size_t>(q - precision) <= kMaxDigits;
    }
    const char letter = *q;
    const bool number = letter == 'd' || letter == 'i';
    const bool text = letter == 's';
    if (!sane || (!number && !text) || next == values.end() || next->is_text != text) {
      out += *p++;  // not a conversion this formatter runs: the '%' is plain text
      continue;
    }
    const std::string spec(p, q + 1);
    char buffer[128];
    if (number) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(next->number));
#pragma GCC diagnostic pop
      out += buffer;
    } else {
      // A text value is inserted as it is (flags and width only pad it).
      std::string value = next->text;
      const std::size_t dot = spec.find('.');
      if (dot != std::string::npos) value = value.substr(0, std::strtoul(spec.c_str() + dot + 1, nullptr, 10));
      const std::size_t field = std::strtoul(width, nullptr, 10);
      if (value.size() < field) {
        const bool left = std::memchr(p + 1, '-', static_cast<std::size_t>(width - p - 1)) != nullptr;
        value = left ? value + std::string(field - value.size(), ' ') : std::string(field - value.size(), ' ') + value;
      }
      out += value;
    }
    ++next;
    p = q + 1;
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace velmora
