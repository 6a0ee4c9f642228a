// A test's own cache folder (XDG_CACHE_HOME: the program cache, the journal of draw states and
// what the processes drawing ahead leave) and log file, in its scratch folder; the cache folder
// named before comes back at its end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "core/log.h"
#include "core/scratch_folder.h"

class PrivateCacheAndLog {
 public:
  PrivateCacheAndLog() {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) saved_ = old;
    setenv("XDG_CACHE_HOME", CacheFolder().c_str(), 1);
    log_path_ = folder_.File("Vostrel.log");
    SetLogPath(log_path_.c_str());
    CreateLogFile();
    g_LogEnabled = 1;
  }
  ~PrivateCacheAndLog() {
    SetLogPath("");
    ResetLogFirstWrite();
    if (saved_)
      setenv("XDG_CACHE_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
  }
  PrivateCacheAndLog(const PrivateCacheAndLog&) = delete;
  PrivateCacheAndLog& operator=(const PrivateCacheAndLog&) = delete;

  std::string CacheFolder() const { return folder_.File("cache"); }
  std::string File(const std::string& name) const { return folder_.File(name); }
  std::string LogText() const { return ScratchFolder::Read(log_path_); }

 private:
  ScratchFolder folder_;
  std::string log_path_;
  std::optional<std::string> saved_;
};
