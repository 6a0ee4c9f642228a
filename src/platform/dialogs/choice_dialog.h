// A modal dialog that shows a text and a row of buttons (notices with several choices).
// Without an interactive display it takes its default button and the log says so;
// tests install an answerer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

struct ChoiceDialog {
  std::string caption;              // CP932
  std::string text;                 // CP932, shown read-only and scrollable
  std::vector<std::string> buttons;  // CP932 labels
  int default_button = 0;
  // Called with the pressed button's index and the dialog's window handle (the owner of a box
  // it opens, which then stays above the dialog); returning false keeps the dialog open.
  std::function<bool(int button, HWND dialog)> on_button;
};

// Returns the index of the button that closed the dialog, or -1 when it was closed
// without one.
int ShowChoiceDialog(const ChoiceDialog& dialog);

// The answerer gets the dialog and returns the buttons it presses, in order.
using ChoiceDialogAnswerer = std::function<std::vector<int>(const ChoiceDialog&)>;
ChoiceDialogAnswerer SetChoiceDialogAnswerer(ChoiceDialogAnswerer answerer);

}  // namespace platform
