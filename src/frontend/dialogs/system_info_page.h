// The "動作環境" page of the settings dialog: the machine in a few fields (processor, clock,
// memory, operating system, the drive that holds the player's data, video and sound devices
// with their driver versions), a detailed view with the whole log of this run (which begins
// with the system report), and a button that copies the log to the clipboard for a support
// mail. It edits no setting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"

// "%d.%02d.%02d.%04d" of a driver version: the high and low words of the high part, then of
// the low part.
std::string FormatDriverVersion(std::uint32_t high, std::uint32_t low);

class SystemInfoPageProc : public platform::DialogPageProc {
 public:
  enum : int {
    kProcessor = 1018,
    kClock = 1019,
    kMemory = 1020,
    kSystem = 1021,
    kDrive = 1022,
    kDriveFree = 1023,
    kDriveTotal = 1024,
    kVideoCard = 1025,
    kVideoVersion = 1026,
    kSoundCard = 1027,
    kSoundVersion = 1028,
    kDetailCheck = 1029,
    kCopyButton = 1030,
    kLogView = 1031,
  };

  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
};
