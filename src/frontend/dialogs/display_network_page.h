// The "環境設定" tab of the start-up dialog: screen mode, resolution, rendering and input
// switches (the display settings fill them), the network switches and the login of the game
// server. Every change is stored at once.
#pragma once

#include <functional>
#include <vector>

#include "platform/dialogs/dialog_page.h"
#include "platform/win_types.h"

enum NetworkControl : int {
  kResetResolutionButton = 1072,
  kBestResolutionButton = 1073,
  kStandardDisplayButton = 1074,
  kConnectNetworkCheck = 1084,
  kAutoUpdateCheck = 1085,
  kUserNameLabel = 1086,
  kUserNameEdit = 1087,
  kPasswordLabel = 1088,
  kPasswordEdit = 1089,
  kClearLoginButton = 1090,
  kLoginTestButton = 1091,
  kResetPageButton = 1092,
};

// Writes "DrawMode" and the settings it decides ("DepthFormat", "FieldReduce", "CharReduce").
void ApplyTextureQuality(int item);

class DisplayNetworkPageProc : public platform::DialogPageProc {
 public:
  // `updateInstalling` ends the start-up dialog: the update check started here reported that
  // an update is being installed.
  explicit DisplayNetworkPageProc(std::function<void()> updateInstalling = {});
  ~DisplayNetworkPageProc() override;
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnTimer(platform::DialogPage& page, int id) override;
  void OnDestroy(platform::DialogPage& page) override;

 private:
  std::function<void()> update_installing_;
  HWND login_window_ = nullptr;  // told by the login worker; the page's timer takes the notice
};
