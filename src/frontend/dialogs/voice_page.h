// The "ボイス" page of the settings dialog: each character's voice switched on and off, by
// row or by group (male, female), each row's volume shown on its name button, and whether
// advancing a message stops the voice that is playing. Characters whose setting was never
// stored (not met yet) show as "？？？".
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/dialog_page.h"

// Shows a row as stored under "voice" with the male and female group switches.
void RefreshVoiceRow(platform::DialogPage& page, int row, bool maleOn, bool femaleOn);

class DSSound;

// What the volume popup edits: the row and its volume and switch.
struct VoicePopupState {
  int row = 0;
  int button = 0;
  std::string name;  // CP932, the popup's title
  bool on = true;
  int volume = 100;
};

// The volume popup of a row: a slider and number edit (0..100 %); dragging the slider plays
// the character's sample voice in a loop at the volume, releasing the thumb stops it.
class VoicePopupProc : public platform::DialogPageProc {
 public:
  explicit VoicePopupProc(VoicePopupState* state) : state_(state) {}
  ~VoicePopupProc() override;
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
  bool TestVoicePlaying() const { return test_ != nullptr; }
  // The sample's name: the row's last voice heard, else its fixed sample, else a default.
  static std::string SampleVoice(int row);

 private:
  void ReleaseTestVoice();
  VoicePopupState* state_;
  DSSound* test_ = nullptr;
};

class VoicePageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnDestroy(platform::DialogPage& page) override;
};
