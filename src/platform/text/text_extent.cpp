#include "platform/text/text_extent.h"

#include <cmath>

#include "platform/text_encoding.h"

namespace platform::text {

Status MeasureTextExtent(const FontRequest& request, std::string_view text, int* width, int* height) {
  *width = *height = 0;
  Status status = Status::Ok;
  std::unique_ptr<TextFont> font = TextFont::Create(request, &status);
  if (!font) return status;
  float sum = 0;
  for (char16_t c : Cp932ToUtf16(text)) {
    float advance = 0;
    if (font->MeasureAdvance(c, &advance) == Status::Ok) sum += advance;
  }
  *width = static_cast<int>(std::lround(sum));
  *height = static_cast<int>(std::lround(font->LineHeight()));
  return Status::Ok;
}

}  // namespace platform::text
