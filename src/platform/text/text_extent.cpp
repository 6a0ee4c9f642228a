#include "platform/text/text_extent.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/text/freetype_library.h"
#include "platform/text_encoding.h"

namespace platform::text {

namespace {

// The fonts lately measured with, the latest first: a menu measures each of its captions
// with the same request, and opening a face and setting its size is most of a short line's
// measuring. A font made while another text engine ran is not taken.
struct RecentFont {
  FontRequest request;
  const FreeTypeLibrary* library = nullptr;
  std::unique_ptr<TextFont> font;
};
constexpr std::size_t kRecentFonts = 8;

std::mutex& RecentLock() {
  static std::mutex lock;
  return lock;
}

std::vector<RecentFont>& Recent() {
  static std::vector<RecentFont> fonts;
  return fonts;
}

}  // namespace

Status MeasureTextExtent(const FontRequest& request, std::string_view text, int* width, int* height) {
  *width = *height = 0;
  const std::shared_ptr<FreeTypeLibrary> library = CurrentLibrary();
  std::lock_guard guard(RecentLock());
  std::vector<RecentFont>& recent = Recent();
  std::erase_if(recent, [&](const RecentFont& f) { return f.library != library.get(); });
  auto it = std::find_if(recent.begin(), recent.end(), [&](const RecentFont& f) { return f.request == request; });
  if (it == recent.end()) {
    Status status = Status::Ok;
    std::unique_ptr<TextFont> font = TextFont::Create(request, &status);
    if (!font) return status;
    if (recent.size() >= kRecentFonts) recent.pop_back();
    recent.insert(recent.begin(), RecentFont{request, library.get(), std::move(font)});
  } else if (it != recent.begin()) {
    std::rotate(recent.begin(), it, it + 1);
  }
  TextFont& font = *recent.front().font;
  float sum = 0;
  for (char16_t c : Cp932ToUtf16(text)) {
    float advance = 0;
    if (font.MeasureAdvance(c, &advance) == Status::Ok) sum += advance;
  }
  *width = static_cast<int>(std::lround(sum));
  *height = static_cast<int>(std::lround(font.LineHeight()));
  return Status::Ok;
}

void ForgetRecentFonts() {
  std::lock_guard guard(RecentLock());
  Recent().clear();
}

}  // namespace platform::text
