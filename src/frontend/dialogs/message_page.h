// The "メッセージ" page of the settings dialog: skipping and auto-advance, the text speed with
// a typing sample, ruby, the colour of read text, hiding the window's buttons, and the
// message window's colour and transparency. The colour acts on the game's message window
// while it is changed; the check boxes take effect when the page closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/color_hsv.h"
#include "platform/dialogs/dialog_page.h"

// Moves a slider and its number edit to a component's new value (clamped to 0..maximum) and
// stores it there; true when the component changed. A page without the slider does nothing.
bool SyncSliderEdit(platform::DialogPage& page, int sliderId, int editId, std::int32_t* component, int value,
                    int maximum);

// A number edit's value as typed: its leading digits (0 for none), capped far above any
// slider's maximum.
int EditNumber(const std::string& text);

// The auto-advance positions: label and the "MsgAutoUnit" / "MsgAutoInterval" pair.
struct AutoAdvanceStep {
  const char* label;  // UTF-8
  std::int32_t unit;
  std::int32_t interval;
};
constexpr int kAutoAdvanceSteps = 5;
extern const AutoAdvanceStep kAutoAdvanceTable[kAutoAdvanceSteps];
// The first position whose unit is at most the stored one; position 2 when none is.
int AutoAdvancePosition(std::int32_t unit);

// The typing sample under the speed slider: how many characters of it show, stepped by the
// clock (milliseconds). It types at the "TextSpeed" delay and starts again half a second
// after it was complete.
class TextSample {
 public:
  static constexpr int kCharacters = 15;
  void Restart() {
    shown_ = -1;
    elapsed_ = 0.0;
    started_ = false;
  }
  // One step at the clock's `nowMs` with the per-character delay in seconds; the count shown.
  int Step(std::uint32_t nowMs, double delay);
  int Shown() const { return shown_; }

 private:
  int shown_ = -1;
  double elapsed_ = 0.0;
  std::uint32_t previous_ = 0;
  bool started_ = false;
};

class MessagePageProc : public platform::DialogPageProc {
 public:
  std::vector<platform::ControlSpec> Layout() const override;
  void OnInit(platform::DialogPage& page) override;
  bool OnCommand(platform::DialogPage& page, int id, int code) override;
  void OnScroll(platform::DialogPage& page, int id, int code) override;
  void OnTimer(platform::DialogPage& page, int id) override;
  void OnDestroy(platform::DialogPage& page) override;

 private:
  void SampleStep(platform::DialogPage& page);
  void ColourChanged(bool changed);
  void ShowColour(platform::DialogPage& page);

  ColorHSV working_;  // the colour being edited
  TextSample sample_;
};
