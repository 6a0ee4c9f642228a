// The process paired with each frame of the script stack. Its update, drawing and message
// hook belong to the scenario player, which advances the running script from Update. The
// process itself holds only its frame's cancel label and the reader's cancel request.
#pragma once

#include <string>

#include "core/process.h"

class CScriptProcess : public CProcess {
 public:
  CScriptProcess() : CProcess("Script") {}

  bool Update(double step) override;
  int Draw() override;
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  // A null label empties it.
  void SetCancelLabel(const char* label) { cancelLabel_ = label ? label : ""; }
  const std::string& CancelLabel() const { return cancelLabel_; }
  bool cancelRequested = false;

 private:
  std::string cancelLabel_;
};
