// Opens FIFOs for writing now and then while it lives, which lets go a reader held in a
// blocking open of one: a test whose code under test would wait on a FIFO for good fails
// (Stop() says a reader was held) instead of hanging. FifoReader does the same for writers.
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

// Keeps every FIFO open for reading while it lives and takes what is written into one: a
// writer's open of a FIFO then never waits, and Stop() tells whether any bytes went into one.
class FifoReader {
 public:
  explicit FifoReader(const std::vector<std::string>& fifos) {
    for (const std::string& fifo : fifos) fds_.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    thread_ = std::thread([this] {
      while (!done_) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  ~FifoReader() { Stop(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // Whether bytes were written into a FIFO.
  bool Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    Drain();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
    fds_.clear();
    return written_;
  }

 private:
  void Drain() {
    char buffer[4096];
    for (int fd : fds_)
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) written_ = true;
  }
  std::vector<int> fds_;
  std::atomic<bool> done_{false}, written_{false};
  std::thread thread_;
};
