// The desktop's clipboard, through the media library's video system (started here when the
// program has not started it: tools and tests). Text is UTF-8.
#pragma once

#include <string>

namespace platform {

// Puts the text on the clipboard; false when there is no clipboard to put it on.
bool SetClipboardText(const std::string& utf8);
// The clipboard's text; "" when it holds none.
std::string GetClipboardText();
// Lets go of the video system when the clipboard started it (its text goes with it): the
// window layer started after this opens the display and driver named then, not the ones the
// clipboard found.
void ReleaseClipboard();

}  // namespace platform
