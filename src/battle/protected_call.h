// The wrapper every battle-touching script function runs inside: a standard exception is
// logged with its text ("unknown exception." for any other) and the call gives its
// default result, so the script goes on.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velmora {

void log_protected_call_failure(int line, const char* text);

template <class F, class R = std::invoke_result_t<F>>
R protected_call(F&& operation, R fallback = R()) {
  try {
    return std::forward<F>(operation)();
  } catch (const std::exception& e) {
    log_protected_call_failure(__LINE__, e.what());
  } catch (...) {
    log_protected_call_failure(__LINE__, "unknown exception.");
  }
  return fallback;
}

template <class F>
void protected_call_void(F&& operation) {
  try {
    std::forward<F>(operation)();
  } catch (const std::exception& e) {
    log_protected_call_failure(__LINE__, e.what());
  } catch (...) {
    log_protected_call_failure(__LINE__, "unknown exception.");
  }
}

}  // namespace velmora
