// The stand-in for the registry key of the program's settings: one file,
// "settings.cfg" in the user's config folder, read into memory and written back whole and
// atomically after every change. Another program may change the file between calls; the
// store re-reads it whenever its identity (inode, size, time) changes. A file that cannot
// be read or parsed is moved aside (never overwritten), the defaults are used, and one log
// line says so; so does one line when the file cannot be written (a full or read-only folder).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_format.h"

namespace platform {

class SettingsStore {
 public:
  static SettingsStore& Instance();

  // Points the store at another folder (tests); forgets what was loaded.
  void SetFolder(std::string folder);
  std::string FilePath();

  bool KeyExists(std::string_view key);
  // Copies the value out; false when the key or the value is missing.
  bool ReadValue(std::string_view key, std::string_view name, SettingsValue* out);
  bool HasValue(std::string_view key, std::string_view name);
  bool WriteValue(std::string_view key, std::string_view name, std::uint32_t type,
                  const void* data, std::size_t size);
  // Creates the key when it is missing, like opening it for all access, then deletes.
  bool DeleteValue(std::string_view key, std::string_view name);

 private:
  struct Identity {
    bool exists = false;
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const Identity&) const = default;
  };

  SettingsStore() = default;
  std::string PathLocked();
  void RefreshLocked();
  void LoadLocked(const Identity& id);
  // Replaces the file with `next` and makes it the store's tree. The caller holds
  // writeMutex_ and not mutex_: the file's durable replace (synced to disk, milliseconds on a
  // busy disk) holds up no reader.
  bool Save(const std::string& path, const SettingsTree& next);
  Identity StatFile() const;
  void FlushNotices();

  std::mutex writeMutex_;  // writers one at a time; taken before mutex_
  std::mutex mutex_;
  std::string folder_;
  SettingsTree tree_;
  Identity loaded_;
  bool everLoaded_ = false;
  bool writesBlocked_ = false;  // a bad file could not be moved aside: keep it intact
  bool toldUnwritable_ = false;  // a failed write was logged; cleared by the next that works
  std::vector<std::string> notices_;
};

}  // namespace platform
