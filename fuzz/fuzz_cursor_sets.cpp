// Cursor sets from outside: whatever the records hold (names without an end, any cell
// size, frame count, interval or hot spot), choosing sets and kinds and animating them
// must stay inside the records. The first bytes choose the set, the steps and the glide.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cursor.h"
#include "core/cursor_definitions.h"
#include "core/log.h"
#include "core/settings.h"

namespace {

class QuietPlatform : public CursorPlatform {
 public:
  bool Framed() override { return false; }
  bool PointerInWindow() override { return true; }
  bool DisguiseActive() override { return false; }
  POINT PointerPosition() override { return pointer; }
  void MovePointer(POINT client) override { pointer = client; }
  void SetSystemCursor(bool) override {}
  POINT pointer{0, 0};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 24) return 0;
  static QuietPlatform platform;
  SetCursorPlatform(&platform);
  std::int32_t set, speed, targetX, targetY;
  double step;
  std::memcpy(&set, data, 4);
  std::memcpy(&speed, data + 4, 4);
  std::memcpy(&targetX, data + 8, 4);
  std::memcpy(&targetY, data + 12, 4);
  std::memcpy(&step, data + 16, 8);
  std::vector<std::uint8_t> file(data + 24, data + size);
  g_Settings.CursorImage = set;
  g_Settings.CursorSpeed = speed;
  SetCursorRecords(ParseCursorRecords(file.data(), file.size()));
  if (const CursorRecord* r = CurrentCursorRecord()) {
    if (std::strlen(r->DisplayName()) >= 64 || std::strlen(r->ImageName()) >= 32) __builtin_trap();
  }
  for (int kind = -1; kind <= kCursorKinds; ++kind) {
    SetCursorKind(kind);
    DrawCursor(step);
    DrawFrameCursor(step, false);
  }
  MousePointerTarget = POINT{targetX, targetY};
  for (int i = 0; i < 8; ++i) UpdateCursorAutoMove(1.0 / 30);
  ReleaseCursorImages();
  MousePointerTarget = POINT{-1, -1};
  return 0;
}
