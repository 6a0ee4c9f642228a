#include "script/script_binding.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/log.h"

namespace script_binding {

int TruncateToInt32(double value) {
  // The range test is false for NaN as well.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(value);
}

int SaturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(value);
}

void LogBindingException(const char* name, const char* what) {
  LogPrint("%s: error: %s", name, what ? what : "unknown exception.");
}

}  // namespace script_binding
