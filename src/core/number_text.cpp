/*
 * Reading goes through strtod_l and strtof_l with one cached "C" locale, while NumberText uses
 * std::to_chars, which ignores locales. CNumberScope and KeepThreadInCLocale switch the calling
 * thread to that same cached locale.
 */
#include "core/number_text.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>

namespace {

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Whole numbers below this print every digit; larger ones keep "%g"'s exponent form.
constexpr double kLargestWholeText = 1e15;

}  // namespace

double ReadDouble(const char* text, char** end) { return strtod_l(text, end, CLocale()); }

float ReadFloat(const char* text, char** end) { return strtof_l(text, end, CLocale()); }

std::string NumberText(double value) {
  char buffer[64];
  std::to_chars_result r;
  // The size test also keeps the cast to long long in range. 1e15 itself fails it and prints as
  // "1e+15"; negative zero passes and prints as "0".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < kLargestWholeText)
    r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
  else
    r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

CNumberScope::CNumberScope() : previous_(CLocale() ? uselocale(CLocale()) : nullptr) {}

CNumberScope::~CNumberScope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

void KeepThreadInCLocale() {
  if (CLocale()) uselocale(CLocale());
}
