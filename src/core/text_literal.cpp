/*
 * Converts each literal once and caches it by address, not content, so callers must pass pointers
 * whose text never changes.
 */
#include "core/text_literal.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/text_encoding.h"

const char* Sjis(const char* utf8) {
  static std::mutex mutex;
  static std::unordered_map<const char*, std::string> cache;
  std::lock_guard lock(mutex);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(utf8, platform::Utf8ToCp932(utf8)).first;
  // Map entries keep their place when the table grows, so pointers handed out earlier stay valid.
  return it->second.c_str();
}
