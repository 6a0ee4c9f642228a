// Opens FIFOs for writing now and then while it lives, which lets go a reader held in a
// blocking open of one: a test whose code under test would wait on a FIFO for good fails
// (Stop() says a reader was held) instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class FifoWriter {
 public:
  explicit FifoWriter(std::vector<std::string> fifos)
      : thread_([this, fifos = std::move(fifos)] {
          while (!done_) {
            for (const std::string& fifo : fifos) {
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails while nobody reads
              if (fd >= 0) {
                held_ = true;
                ::close(fd);
              }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoWriter() { Stop(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  // Whether a reader was held.
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return held_;
  }

 private:
  std::atomic<bool> done_{false}, held_{false};
  std::thread thread_;
};
