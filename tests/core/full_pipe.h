// A pipe filled to the brim whose reader reads nothing, as a pager at its prompt: a plain
// write into it waits for good. It may stand in for one of the process's own descriptors
// (standard output or error) while it lives. If a write is still held after ten seconds, the
// pipe is drained from then on, so that a test of code that would wait fails (Stop() says a
// writer was held) instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FullPipe {
 public:
  FullPipe() {
    if (::pipe(fds_) != 0) return;
    const int flags = ::fcntl(fds_[1], F_GETFL);
    ::fcntl(fds_[1], F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, '.');
    while (::write(fds_[1], filler.data(), filler.size()) > 0) filled_ += filler.size();
    ::fcntl(fds_[1], F_SETFL, flags);
    ::fcntl(fds_[0], F_SETFL, ::fcntl(fds_[0], F_GETFL) | O_NONBLOCK);
    release_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (stop_.wait_for(lock, std::chrono::seconds(10), [this] { return stopped_; })) return;
      held_ = true;
      while (!stopped_) {
        lock.unlock();
        char buffer[65536];
        while (::read(fds_[0], buffer, sizeof buffer) > 0) {
        }
        lock.lock();
        stop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped_; });
      }
    });
  }
  ~FullPipe() {
    Stop();
    Restore();
    if (fds_[0] >= 0) ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;

  // The writing end's descriptor.
  int Fd() const { return fds_[1]; }
  // Puts the pipe in place of the process's descriptor `fd` until Restore() (or the end).
  void StandIn(int fd) {
    Restore();
    saved_fd_ = fd;
    saved_ = ::dup(fd);
    ::dup2(fds_[1], fd);
  }
  void Restore() {
    if (saved_fd_ < 0) return;
    ::dup2(saved_, saved_fd_);
    ::close(saved_);
    saved_fd_ = -1;
  }
  // Reads the pipe empty: what was written after the filler (all of it once the pipe was
  // drained for a held writer).
  std::string Drain() {
    std::string all;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fds_[0], buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(n));
    const std::size_t skip = std::min(all.size(), filled_);
    filled_ -= skip;
    return all.substr(skip);
  }
  // Whether a writer was held past ten seconds.
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_all();
    if (release_.joinable()) release_.join();
    return held_;
  }

 private:
  int fds_[2] = {-1, -1};
  std::size_t filled_ = 0;
  int saved_fd_ = -1;
  int saved_ = -1;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  bool held_ = false;
  std::thread release_;
};
