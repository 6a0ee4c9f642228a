// The decide and cancel inputs of the battle screens. The command input owns the full rules
// (pad buttons, mouse); until it exists these read the keyboard: Return, Space and keypad
// Enter decide, Escape and Backspace cancel.
#pragma once

namespace velmora::battle {

bool is_decide_input();
bool is_cancel_input();

}  // namespace velmora::battle
