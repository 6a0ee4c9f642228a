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

// Whether `fd` takes a write now, waiting up to `wait_ms`: 0 when it does, EAGAIN while it
// stays full, and for a stream that fails (a pipe whose reader has gone) -1, which the write
// itself tells the reason of.
int Writable(int fd, int wait_ms) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (p.revents & POLLNVAL) return EBADF;
    if (p.revents & (POLLERR | POLLHUP)) return -1;
    return ready > 0 && (p.revents & POLLOUT) ? 0 : EAGAIN;
  }
}

int WritePieces(int fd, const char* data, std::size_t size, bool* full) {
  std::size_t done = 0;
  while (done < size) {
    const int writable = Writable(fd, *full ? 0 : kWaitForAReaderMs);
    if (writable == EAGAIN) *full = true;
    if (writable > 0) return writable;
    // A failing stream answers the write at once, with its reason (EPIPE for a pipe whose
    // reader has gone: SIGPIPE is ignored).
    const std::size_t piece = std::min<std::size_t>(size - done, PIPE_BUF);
    const ssize_t n = ::write(fd, data + done, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
    *full = false;
  }
  return 0;
}

}  // namespace

int WriteStandardStream(int fd, const char* data, std::size_t size) {
  if (size == 0) return 0;
  if (fd < 0 || fd > 2) {
    bool full = false;
    return WritePieces(fd, data, size, &full);
  }
  Stream& stream = g_streams[fd];
  std::lock_guard<std::mutex> guard(stream.lock);
  return WritePieces(fd, data, size, &stream.full);
}

}  // namespace platform
