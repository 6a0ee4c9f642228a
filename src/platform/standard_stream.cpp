#include "platform/standard_stream.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {

namespace {

// How long a write waits for a stream that was taking its output until now: a reader that
// reads, only slower than the program writes, catches up within it.
constexpr int kWaitForAReaderMs = 50;

struct Stream {
  std::mutex lock;
  bool full = false;  // the last write left something out: the next does not wait
};

Stream g_streams[3];

// Whether `fd` takes a write now, waiting up to `wait_ms`.
bool Writable(int fd, int wait_ms) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLNVAL));
  }
}

bool WritePieces(int fd, const char* data, std::size_t size, bool* full) {
  std::size_t done = 0;
  while (done < size) {
    if (!Writable(fd, *full ? 0 : kWaitForAReaderMs)) {
      *full = true;
      return false;
    }
    const std::size_t piece = std::min<std::size_t>(size - done, PIPE_BUF);
    const ssize_t n = ::write(fd, data + done, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a closed pipe (SIGPIPE is ignored), a failing file
    done += static_cast<std::size_t>(n);
    *full = false;
  }
  return true;
}

}  // namespace

bool WriteStandardStream(int fd, const char* data, std::size_t size) {
  if (size == 0) return true;
  if (fd < 0 || fd > 2) {
    bool full = false;
    return WritePieces(fd, data, size, &full);
  }
  Stream& stream = g_streams[fd];
  std::lock_guard<std::mutex> guard(stream.lock);
  return WritePieces(fd, data, size, &stream.full);
}

}  // namespace platform
