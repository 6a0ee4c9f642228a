// A loopback HTTPS server that a test starts for itself (tls_test_server.py beside this
// file): a self-signed certificate for 127.0.0.1 is made in the test's folder, the server
// listens on a free port, and it is stopped when the object goes. Nothing reaches a real host.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"

class TlsTestServer {
 public:
  explicit TlsTestServer(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    cert_ = (folder / "server.pem").string();
    key_ = (folder / "server.key").string();
    other_ = (folder / "other.pem").string();
    log_ = (folder / "requests.log").string();
    MakeCertificate(cert_, key_, "subjectAltName=IP:127.0.0.1");
    MakeCertificate(other_, (folder / "other.key").string(), "subjectAltName=IP:127.0.0.1");
    Start();
  }
  ~TlsTestServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  int port() const { return port_; }
  // The certificate the server presents (trust it to reach the server) and another one.
  const std::string& caFile() const { return cert_; }
  const std::string& otherCaFile() const { return other_; }
  std::string Base() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Url(const std::string& path) const { return Base() + path; }
  // Every request the server received so far.
  std::string Requests() const { return ScratchFolder::Read(log_); }
  // Puts a file where the server serves it (see tls_test_server.py).
  void Serve(const std::string& name, const std::string& content) const {
    std::filesystem::create_directories(folder_ / "static");
    std::ofstream(folder_ / "static" / name, std::ios::binary) << content;
  }
  // Lets the held halves of /static/hold/ files go.
  void Release() const { Serve("release", ""); }

 private:
  static void MakeCertificate(const std::string& cert, const std::string& key, const std::string& names) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=127.0.0.1 -addext '" + names + "' -keyout '" + key + "' -out '" + cert +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl cannot make a test certificate";
  }

  void Start() {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string script = std::string(VOSTREL_SOURCE_DIR) + "/tests/platform/net/tls_test_server.py";
      ::execlp("python3", "python3", script.c_str(), cert_.c_str(), key_.c_str(), log_.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    // The server says its port once it listens; no clock is involved.
    FILE* stream = ::fdopen(out[0], "r");
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stream) || std::sscanf(line, "PORT %d", &port_) != 1) port_ = 0;
    std::fclose(stream);
    ASSERT_GT(port_, 0) << "the test server did not start";
  }

  std::filesystem::path folder_;
  std::string cert_, key_, other_, log_;
  pid_t pid_ = -1;
  int port_ = 0;
};
