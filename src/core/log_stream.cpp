#include "core/log_stream.h"

#include <streambuf>
#include <string>

#include "core/log.h"

namespace velmora {

namespace {

// No put area: every character arrives through overflow, so the lock covers each one.
class logstreambuf : public std::streambuf {
 public:
  logstreambuf() { buffer_.reserve(4096); }
  ~logstreambuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    std::lock_guard<std::recursive_mutex> guard(get_log_lock());
    if (!traits_type::eq_int_type(c, traits_type::eof()) && c != 0)
      buffer_.push_back(traits_type::to_char_type(c));
    return 0;
  }

  pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }

  int sync() override {
    std::lock_guard<std::recursive_mutex> guard(get_log_lock());
    if (buffer_.empty()) return 0;
    try {
      if (g_LogEnabled != 0) LogWrite(buffer_.c_str());
      buffer_.clear();
    } catch (...) {
      // The text stays for the next flush.
    }
    return 0;
  }

 private:
  std::string buffer_;
};

}  // namespace

std::recursive_mutex& get_log_lock() {
  static auto* lock = new std::recursive_mutex;  // outlives the stream's last flush
  return *lock;
}

std::ostream& get_logstream() {
  static logstreambuf buffer;
  static std::ostream stream(&buffer);
  return stream;
}

}  // namespace velmora

// The lock and the stream exist before anything can log, including from other threads.
namespace {
[[maybe_unused]] const bool g_logStreamReady = (velmora::get_log_lock(), velmora::get_logstream(), true);
}
