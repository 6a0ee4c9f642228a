/*
 * Writes the battle's error and warning lines to the shared log stream, both through one routine.
 */
#include "battle/battle_log.h"

#include <mutex>
#include <ostream>

#include "core/log_stream.h"

namespace velmora::battle {

namespace {

void write(const char* source, int line, const char* kind, const std::string& message) {
  // Held for the whole line, so a thread that takes the same lock cannot write between its pieces.
  // The mutex is recursive, so a thread already holding it can log too.
  std::lock_guard<std::recursive_mutex> lock(get_log_lock());
  get_logstream() << source << "(" << line << "): " << kind << ": " << message << "\r" << std::endl;
}

}  // namespace

void log_error(const char* source, int line, const std::string& message) { write(source, line, "error", message); }
void log_warning(const char* source, int line, const std::string& message) { write(source, line, "warning", message); }

}  // namespace velmora::battle
