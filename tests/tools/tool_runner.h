// Runs a built vostrel-NAME command on files in a temporary folder of its own and returns its
// exit status with what it printed.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ToolRunner : public testing::Test {
 protected:
  struct Run {
    int status;
    std::string out;
    std::string err;
  };

  explicit ToolRunner(std::string name) : name_(std::move(name)) {}

  void SetUp() override {
    tool_ = std::filesystem::path(VOSTREL_BINARY_DIR) / "bin" / name_;
    // The skip returns from SetUp at once and the test body does not run, but TearDown does. dir_
    // is then still empty, which is how TearDown knows there is nothing to remove.
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << name_ << " is not built";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / (name_ + "-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  void Put(const std::string& name, const std::string& content) {
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // command reads it.
    std::ofstream(dir_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name); }
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A file of the folder quoted for the command line.
  std::string Path(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }

  Run Tool(const std::string& args) {
    // Both files are overwritten by each run, so a result is copied into the returned Run.
    const auto out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const std::string command = "'" + tool_.string() + "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code; -1 stands for a child that did not exit
    // normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  }

  std::filesystem::path dir_;

 private:
  std::string name_;
  std::filesystem::path tool_;
};
