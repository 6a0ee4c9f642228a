// The "ボイス" page of the settings dialog: each character's voice switched on and off, by
// row or by group (male, female), each row's volume shown on its name button, and whether
// advancing a message stops the voice that is playing. Characters whose setting was never
// stored (not met yet) show as "？？？".
#pragma once

#include <vector>

#include "platform/dialogs/dialog_page.h"

// Shows a row as stored under "voice" with the male and female group switches.
void RefreshVoiceRow(platform::DialogPage& page, int row, bool maleOn, bool femaleOn);

class VoicePageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
};
