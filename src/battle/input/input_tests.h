// The input tests of the command input, read from the input object each time: the pointer
// in the client rectangle, the decide and cancel inputs, the arrow directions and the
// pad's left stick.
#pragma once

namespace velmora::battle {

bool pointer_in_client();
// Mouse (left or right) with the pointer in the client rectangle, the keys, and with
// "PadEnable" the pad buttons (decide 0 and 3, cancel 1 and 2).
bool decide_held();
bool cancel_held();
// The same without the mouse buttons.
bool decide_key_held();
bool cancel_key_held();

bool key_held(int key);
bool mouse_held(int button);
bool pad_button_held(int button);
// The pad enabled by "PadEnable" and present.
bool pad_on();
// The left stick's sector 0..7 (0 right, 2 down, 4 left, 6 up) when it is deflected more
// than half way (normalised by the axis ranges); -1 otherwise or without a pad.
int stick_sector();
// The mouse wheel's delta of this frame.
long wheel_delta();
bool mouse_present();

}  // namespace velmora::battle
