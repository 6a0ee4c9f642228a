// Overwrites memory that held a secret (a password, a token) before it is freed, in a way the
// compiler may not drop as a dead store.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

inline void SecureWipe(void* data, std::size_t size) {
  volatile auto* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

inline void SecureWipe(std::string& text) {
  SecureWipe(text.data(), text.size());
  text.clear();
}

}  // namespace platform
