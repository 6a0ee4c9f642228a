// A fresh folder under the build tree for one test, removed afterwards. It is named after the
// test and the process, so that the same test run by two processes at once (engineers sharing
// a build tree, a benchmark beside a test run) never shares or removes the other's folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // A death test's child (the test program run again by the test's process) takes its
    // parent's folder, where the parent reads what the child wrote.
    const bool death_test_child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    const pid_t owner = death_test_child ? ::getppid() : ::getpid();
    path_ = std::filesystem::path(VOSTREL_BINARY_DIR) / "test-scratch" / (name + "." + std::to_string(owner));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};
