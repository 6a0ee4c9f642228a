// The extent of one line of text as the system's text-extent query reports it: the sum of
// the characters' advances and the font's line height, in whole pixels.
#pragma once

#include <string_view>

#include "platform/text/text_font.h"

namespace platform::text {

// `text` is CP932. Characters the font cannot load count nothing.
Status MeasureTextExtent(const FontRequest& request, std::string_view text, int* width, int* height);

// Lets go of the fonts kept for measuring (the text engine stops).
void ForgetRecentFonts();

}  // namespace platform::text
