// The log as a standard output stream: text collects in one process-wide buffer until
// the stream is flushed, then goes to the log as written (the writer supplies line ends).
#pragma once

#include <mutex>
#include <ostream>

namespace velmora {

// Guards the stream's buffer; taken before the log file lock, never while holding it.
std::recursive_mutex& get_log_lock();

// The process-wide log stream, constructed on first use.
std::ostream& get_logstream();

}  // namespace velmora
