// The process paired with each frame of the script stack. Its update, drawing and message
// hook belong to the scenario player, which advances the running script from Update.
#pragma once

#include <string>

#include "core/process.h"

class CScriptProcess : public CProcess {
 public:
  CScriptProcess() : CProcess("Script") {}

  bool Update(double step) override;
  int Draw() override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // A null text empties the string.
  void SetText(const char* text) { text_ = text ? text : ""; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  [[maybe_unused]] bool flag_ = false;  // the scenario player's
};
