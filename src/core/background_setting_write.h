// A 32-bit setting written on a worker thread: the settings file's durable replace (the file
// and its folder synced to disk, milliseconds on a busy disk) then overlaps the caller's next
// steps, such as creating the window or releasing the device. The value is taken when the
// write starts; writes run one after another in the order they were started, and Wait
// returns once the last one is stored. Without a thread the write is made at once.
#pragma once

#include <thread>

class BackgroundSettingWrite {
 public:
  BackgroundSettingWrite() = default;
  BackgroundSettingWrite(const BackgroundSettingWrite&) = delete;
  BackgroundSettingWrite& operator=(const BackgroundSettingWrite&) = delete;
  ~BackgroundSettingWrite() { Wait(); }

  // Writes the named setting's present value of g_Settings as WriteDwordSetting does, after
  // the write started before it.
  void Start(const char* name);
  // Returns when every started write is stored (or has failed).
  void Wait();

 private:
  std::thread worker_;
};
