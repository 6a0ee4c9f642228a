// Texts from data (battle texts, table rows) used as printf-style formats. Such a text is
// never handed to printf: a checked formatter reads it instead. `%d` and `%i` (with flags,
// width and precision digits) take the next integer value, `%s` the next text value and
// `%%` gives '%'; every other '%' (a lone one, `%n`, `%x`, a conversion of the wrong kind or
// past the last value) is copied as it stands, so a '%' inside a unit's name is only a '%'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace velmora {

// One value handed to the formatter: an integer or a text (null counts as "").
struct format_value_t {
  format_value_t(std::int32_t number) : number(number) {}  // NOLINT: values convert implicitly
  format_value_t(const char* text) : text(text ? text : ""), is_text(true) {}  // NOLINT
  std::int32_t number = 0;
  const char* text = "";
  bool is_text = false;
};

// The formatted text, cut to at most `limit` characters (a printf buffer of limit + 1 bytes).
std::string format_checked(const char* format, std::initializer_list<format_value_t> values = {},
                           std::size_t limit = 4095);

}  // namespace velmora
